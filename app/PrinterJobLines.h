#pragma once

#include <string>

// What a job sent to the chosen printer was for.
enum class PrinterJob { receipt, cashDrawer, customerDisplay };

// The console's sentence for how a printer job ended: done, or not done and why.
std::string printerJobLine(PrinterJob job, const std::string& portName, bool success,
                           const std::string& why = "");
