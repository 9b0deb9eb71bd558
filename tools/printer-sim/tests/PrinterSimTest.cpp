/*
 * Tests the printer simulator at three levels: the decoder on raw bytes, the receipt image on rows
 * and feeds, and the built program as a child process. The program tests start it on a random
 * loopback address, wait for its "ready" line, print through the SMPort client and steer it with
 * control lines. Once the program has quit and been waited for, they read back the files it
 * recorded and drew.
 */
#include "platform/foundation/tests/TempDir.h"
#include "platform/foundation/tests/TiedProcess.h"
#include "printer-port/SMPort.h"
#include "tools/printer-sim/CommandDecoder.h"
#include "tools/printer-sim/ReceiptImage.h"

#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace printersim;
using platform::bytesFromHex;

TEST(CommandDecoder, FindsEachCommandAndItsLength) {
    // length is what one command takes up, which may be less than the bytes given: "17 17" holds
    // two commands, and the first has length 1.
    struct Case {
        const char* hex;
        bool portable;
        Command::Kind kind;
        size_t length;
        int value;
    };
    // Numbers of two bytes have the low byte first: in "1B 1D 41 10 01" the position is 16 + 1 *
    // 256 = 272. The feed in "1B 2A 72 59 31 30 30 00" is written as digits up to a zero byte,
    // hence 100. A raster length covers header and data: "1B 1D 53" with 2 bytes per row and 1 row
    // is 9 + 2 = 11. The byte 62 is no raster row here, because the decoder was not told that
    // raster graphics are on.
    const Case cases[] = {
        {"00", false, Command::StatusPrompt, 1, 0},
        {"17 17", false, Command::Etb, 1, 0},
        {"1B 1E 45 00", false, Command::ClearEtb, 4, 0},
        {"1B 06 01", false, Command::OnyxStatusRequest, 3, 0},
        {"1B 2A 72 42", false, Command::CheckedBlockMark, 4, 0},
        {"1B 2A 72 59 31 30 30 00", false, Command::Feed, 8, 100},
        {"1B 2A 72 41 1B 2A 72 50 30 00", false, Command::RasterGraphicsStart, 4, 0},
        {"1B 2A 72 50 30 00", false, Command::Other, 6, 0},
        {"1B 4B 02 00 80 01", false, Command::RasterRows, 6, 0},
        {"1B 2A 21 01 00 80 00 01", false, Command::RasterRows, 8, 0},
        {"1B 1D 58 01 01 00 02 00 02 00 00 00 00 FF 81", false, Command::RasterRows, 15, 0},
        {"1B 57 18 00 00 00 D0 00 3D 00", false, Command::Position, 10, 24},
        {"62 01 00 FF", false, Command::Other, 1, 0},
        {"1B 1D 03 01 00 00", false, Command::JobControl, 6, 1},
        {"1B 23 2A 0A 00", false, Command::FirmwareQuery, 5, 0},
        {"1B 23 2C 32 0A 00", false, Command::DipSwitchQuery, 6, 2},
        {"1D 49 41", false, Command::FirmwareQuery, 3, 0},
        {"1B 1D", true, Command::FirmwareQuery, 2, 0},
        {"10 04 04", true, Command::PortableStatus, 3, 4},
        {"1B 1C 15 06 00 00", true, Command::PortableBlock, 6, 6},
        {"1B 49 0A", false, Command::Feed, 3, 10},
        {"1B 4A 18", false, Command::Feed, 3, 24},
        {"1B 1D 41 10 01", false, Command::Position, 5, 272},
        {"1B 24 08 00", false, Command::Position, 4, 8},
        {"1B 1D 53 01 02 00 01 00 00 FF 0F", false, Command::RasterRows, 11, 0},
        {"1D 76 30 00 01 00 02 00 80 01", false, Command::RasterRows, 10, 0},
        {"1B 58 33 02 01 C2 AA", false, Command::RasterRows, 7, 0},
        {"1B 58 34 01 01 F0", false, Command::RasterRows, 6, 0},
        {"1B 58 32 01", false, Command::Other, 4, 0},
        {"41", false, Command::Other, 1, 0},
        {"1B 40", false, Command::Other, 2, 0},
    };
    for (const Case& c : cases) {
        platform::Bytes b = bytesFromHex(c.hex);
        Command command;
        // An assertion, since the fields checked below mean nothing unless the decoding was
        // complete.
        ASSERT_EQ(decodeCommand(b.data(), b.size(), c.portable, command), Decode::Complete)
            << c.hex;
        EXPECT_EQ(command.kind, c.kind) << c.hex;
        EXPECT_EQ(command.length, c.length) << c.hex;
        // The value of raster rows is not compared, so the zeros in their table lines claim
        // nothing; the second table checks their dots instead.
        if (c.kind != Command::RasterRows) {
            EXPECT_EQ(command.value, c.value) << c.hex;
        }
    }
    // Raster graphics rows, a column band and a line band become rows of dots.
    struct Rows {
        // rasterGraphics is passed to the decoder as the mode the printer is in, and makes 62 the
        // start of a row.
        const char* hex;
        bool rasterGraphics;
        int bytesPerRow;
        const char* rows;
        bool advances;
    };
    // Bands arrive column by column and come out as rows. In "1B 4B 02 00 80 01" the byte 80 is
    // the top dot of column 0, so row 0 is 80, and 01 is the bottom dot of column 1, so row 7 is
    // 40. The 24-dot band takes three bytes per column, which puts its last dot in row 23. In the
    // compressed form FF 81 stands for two copies of 81, one for each row.
    const Rows rows[] = {
        {"62 02 00 F0 0F", true, 2, "F0 0F", true},
        {"1B 4B 02 00 80 01", false, 1, "80 00 00 00 00 00 00 40", false},
        {"1B 2A 21 01 00 80 00 01", false, 1,
         "80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80", false},
        {"1B 1D 58 01 01 00 02 00 02 00 00 00 00 FF 81", false, 1, "81 81", true},
    };
    for (const Rows& r : rows) {
        platform::Bytes b = bytesFromHex(r.hex);
        Command command;
        ASSERT_EQ(decodeCommand(b.data(), b.size(), false, command, r.rasterGraphics),
                  Decode::Complete)
            << r.hex;
        EXPECT_EQ(command.kind, Command::RasterRows) << r.hex;
        EXPECT_EQ(command.length, b.size()) << r.hex;
        EXPECT_EQ(command.bytesPerRow, r.bytesPerRow) << r.hex;
        EXPECT_EQ(command.rows, bytesFromHex(r.rows)) << r.hex;
        EXPECT_EQ(command.advances, r.advances) << r.hex;
    }
    // Commands cut short must ask for more bytes and not be taken for something else, as TCP may
    // split them anywhere. "1B 1D" is incomplete here but a whole command in the first table,
    // where portable is true.
    for (const char* partial : {"1B", "1B 1D 53 01 02 00 01 00 00 FF", "1B 23 2A 0A",
                                "1B 4B 02 00 80", "1B 2A 72 59 31", "1B 1D 58 01 01 00 02 00 02",
                                "1B 58 33 02 01 C2", "1D 76 30 00 01 00", "10 04", "1B 1D"}) {
        platform::Bytes b = bytesFromHex(partial);
        Command command;
        EXPECT_EQ(decodeCommand(b.data(), b.size(), false, command), Decode::Incomplete) << partial;
    }
}

TEST(ReceiptImage, PlacesRowsAtThePositionAndFeedsBlankRows) {
    // Rows 0 and 1 come from the first call, rows 2 to 4 from the feed, and row 5 starts at dot 8:
    // six rows, 16 dots wide. The high bit is the leftmost dot, so 0x80 blackens x = 0 and 0x01
    // blackens x = 7.
    ReceiptImage image;
    image.addRows(1, {0x80, 0x01});
    image.feed(3);
    image.setPosition(8);
    image.addRows(1, {0xFF});
    EXPECT_EQ(image.height(), 6);
    EXPECT_EQ(image.width(), 16);
    EXPECT_TRUE(image.isBlack(0, 0));
    EXPECT_FALSE(image.isBlack(1, 0));
    EXPECT_TRUE(image.isBlack(7, 1));
    EXPECT_FALSE(image.isBlack(7, 3));
    EXPECT_FALSE(image.isBlack(7, 5));
    EXPECT_TRUE(image.isBlack(8, 5));
    EXPECT_TRUE(image.isBlack(15, 5));
}

TEST(ReceiptImage, PaperTooLongForOnePictureIsSaidAndNotDrawn) {
    platform::test::TempDir dir;
    std::string png = (dir / "receipt.png").string();
    ReceiptImage image;
    // 96 bytes at 48 per row are two rows, so the feed brings the height to 691202, far beyond the
    // 32767 rows a cairo image can have.
    image.addRows(48, std::vector<uint8_t>(48 * 2, 0xFF));
    image.feed(691200);
    EXPECT_FALSE(image.writePng(png));
    EXPECT_FALSE(std::filesystem::exists(png));
    // A fresh image drops the long paper, and the feed then reaches the limit exactly.
    image = ReceiptImage();
    image.feed(32767);
    EXPECT_TRUE(image.writePng(png)) << "the tallest picture there is";
}

namespace {

// The second number runs from 16 to 245 and the last from 1 to 254. Random addresses let test
// programs running side by side use the same ports without meeting.
std::string freshAddress() {
    std::mt19937 random{std::random_device{}()};
    return "127." + std::to_string(16 + random() % 230) + "." + std::to_string(random() % 256) +
           "." + std::to_string(1 + random() % 254);
}

// The simulator as a program of its own, driven through its standard input.
class SimulatorProcess {
public:
    explicit SimulatorProcess(std::vector<std::string> arguments) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            return;
        }
        arguments.insert(arguments.begin(), TILL_BINARY_DIR "/tools/printer-sim/printer-sim");
        // The child reads its control lines from the first pipe and writes its answers to the
        // second.
        auto started = platform::test::startTiedProcess(
            {.arguments = arguments, .input = in[0], .output = out[1]});
        pid_ = started.ok() ? *started : -1;
        // The child's ends are closed here. While this process held out[1] open, line() would
        // never see the end of the output after the child had exited.
        close(in[0]);
        close(out[1]);
        input_ = fdopen(in[1], "w");
        output_ = fdopen(out[0], "r");
    }
    ~SimulatorProcess() {
        if (input_) {
            std::fclose(input_);
        }
        if (output_) {
            std::fclose(output_);
        }
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
        }
    }
    // Keeps the newline, which is why answers are compared with "ok\n". At the end of the output
    // it returns an empty string, which tells startSimulator that the program gave up.
    std::string line() {
        char buffer[256] = {};
        return std::fgets(buffer, sizeof buffer, output_) ? std::string(buffer) : "";
    }
    std::string command(const std::string& text) {
        std::fputs((text + "\n").c_str(), input_);
        // Without the flush the line would stay in this process's buffer while line() waits for
        // its answer.
        std::fflush(input_);
        return text == "quit" ? "" : line();
    }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        // The child has been reaped, so the destructor must not wait for it again.
        pid_ = -1;
        // Death by a signal has no exit code and is given as -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    std::FILE* input_ = nullptr;
    std::FILE* output_ = nullptr;
};

// A simulator program on a free loopback address, recording to the given files.
struct StartedSimulator {
    std::string address;
    std::unique_ptr<SimulatorProcess> process;
};

StartedSimulator startSimulator(const std::string& record, const std::string& png) {
    StartedSimulator sim;
    std::string ready;
    // An address whose ports are taken makes the program exit without a "ready" line, and the next
    // try draws another, up to ten times. Replacing the process destroys the earlier one, which
    // reaps it. rfind at position 0 tests only how the line begins.
    for (int attempt = 0; attempt < 10 && ready.rfind("ready", 0) != 0; ++attempt) {
        sim.address = freshAddress();
        sim.process = std::make_unique<SimulatorProcess>(std::vector<std::string>{
            "--address", sim.address, "--record", record, "--png", png, "--status", "online"});
        ready = sim.process->line();
    }
    EXPECT_EQ(ready.rfind("ready " + sim.address, 0), 0u) << ready;
    return sim;
}

// Two rows of 16 dots, a 5-dot feed, then one row at position 8: a picture 8 rows tall.
const platform::Bytes receiptJob = bytesFromHex("1B 1D 53 01 02 00 02 00 00 FF 00 00 FF 1B 49 05 "
                                                "1B 1D 41 08 00 1B 1D 53 01 01 00 01 00 00 81");

void printJob(printerport::SMPort& port) {
    printerport::OnyxPrinterStatus_2 status;
    port.beginCheckedBlock(&status);
    port.writePort(receiptJob, 0, uint32_t(receiptJob.size()));
    port.endCheckedBlock(&status);
    // The count belongs to one run of the program: the test that starts it twice on the same files
    // expects 2 both times.
    EXPECT_EQ(status.etbCounter, 2);
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(PrinterSimProgram, RecordsTheJobAndDrawsTheReceipt) {
    std::string dir = testing::TempDir();
    std::string record = dir + "/sim-record-" + std::to_string(getpid()) + ".bin";
    std::string png = dir + "/sim-receipt-" + std::to_string(getpid()) + ".png";
    // The program continues a receipt it finds at this path, so a leftover file would make the
    // picture taller than expected.
    std::remove(record.c_str());
    std::remove(png.c_str());
    auto [address, sim] = startSimulator(record, png);
    ASSERT_NE(sim, nullptr);

    auto port = printerport::SMPort::getPort("TCP:" + address, "", 10000);
    ASSERT_NE(port, nullptr);
    printJob(*port);
    printerport::OnyxPrinterStatus_2 status;

    EXPECT_EQ(sim->command("status cover-open"), "ok\n");
    // The "ok" was read first, so the new condition is already set when the status is asked for.
    port->getParsedStatus(&status);
    EXPECT_EQ(status.coverOpen, 1u);
    EXPECT_EQ(sim->command("status sideways"), "error\n");
    printerport::SMPort::releasePort(port);
    sim->command("quit");
    // Both files are read only after the program has ended.
    EXPECT_EQ(sim->wait(), 0);

    // Searched for, not compared whole, because the record may hold other bytes around the job.
    EXPECT_NE(fileText(record).find(platform::textOf(receiptJob)), std::string::npos);

    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 16);
    EXPECT_EQ(cairo_image_surface_get_height(image), 8);
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    auto black = [&](int x, int y) {
        // The stride counts bytes, so the row is found before the cast to pixels. The mask drops
        // the top byte, which is not colour.
        return (reinterpret_cast<uint32_t*>(data + y * stride)[x] & 0xFFFFFF) == 0;
    };
    // Row 0 is FF 00, black in dots 0 to 7, and row 1 is 00 FF, black in dots 8 to 15. Rows 2 to 6
    // are the feed. Row 7 is 81 moved to position 8, so only dots 8 and 15 are black.
    EXPECT_TRUE(black(0, 0));
    EXPECT_TRUE(black(7, 0));
    EXPECT_FALSE(black(8, 0));
    EXPECT_TRUE(black(15, 1));
    EXPECT_FALSE(black(0, 1));
    EXPECT_FALSE(black(0, 4));
    EXPECT_TRUE(black(8, 7));
    EXPECT_FALSE(black(9, 7));
    EXPECT_TRUE(black(15, 7));
    cairo_surface_destroy(image);
    std::remove(record.c_str());
    std::remove(png.c_str());
}

TEST(PrinterSimProgram, KeepsTheEarlierReceiptsAndPrintsBelowThem) {
    std::string dir = testing::TempDir();
    std::string record = dir + "/sim-kept-record-" + std::to_string(getpid()) + ".bin";
    std::string png = dir + "/sim-kept-receipt-" + std::to_string(getpid()) + ".png";
    std::remove(record.c_str());
    std::remove(png.c_str());
    // The second run is a new program given the files of the first, so whatever is kept was read
    // back from disk.
    for (int run = 0; run < 2; ++run) {
        auto [address, sim] = startSimulator(record, png);
        ASSERT_NE(sim, nullptr);
        auto port = printerport::SMPort::getPort("TCP:" + address, "", 10000);
        ASSERT_NE(port, nullptr);
        printJob(*port);
        printerport::SMPort::releasePort(port);
        sim->command("quit");
        EXPECT_EQ(sim->wait(), 0);
    }

    std::string recorded = fileText(record);
    size_t first = recorded.find(platform::textOf(receiptJob));
    ASSERT_NE(first, std::string::npos);
    // Starting one byte after the first match finds a second copy of the job and not the same one.
    EXPECT_NE(recorded.find(platform::textOf(receiptJob), first + 1), std::string::npos);
    ReceiptImage both;
    ASSERT_TRUE(both.readPng(png));
    // Two receipts of 8 rows, the second from row 8 down.
    EXPECT_EQ(both.height(), 16);
    for (int top : {0, 8}) {
        EXPECT_TRUE(both.isBlack(0, top)) << top;
        EXPECT_FALSE(both.isBlack(0, top + 4)) << top;
        EXPECT_TRUE(both.isBlack(15, top + 7)) << top;
    }
    std::remove(record.c_str());
    std::remove(png.c_str());
}

TEST(PrinterSimProgram, RefusesAnEarlierReceiptItCannotRead) {
    std::string png = testing::TempDir() + "/sim-broken-" + std::to_string(getpid()) + ".png";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the program starts.
    std::ofstream(png) << "not a picture";
    SimulatorProcess sim({"--address", freshAddress(), "--png", png});
    EXPECT_NE(sim.wait(), 0);
    // The refused file must be left as it was and not be replaced by a new receipt.
    EXPECT_EQ(fileText(png), "not a picture");
    std::remove(png.c_str());
}

TEST(PrinterSimProgram, RefusesUnknownFlags) {
    // The flag has a value, so it passes the pair check and is refused for its name; 2 is the
    // usage exit, where a failed start gives 1.
    SimulatorProcess sim({"--colour", "blue"});
    EXPECT_EQ(sim.wait(), 2);
}
