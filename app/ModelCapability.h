#pragma once

#include "app/ModelIndex.h"

#include <string>
#include <vector>

// One printer model: how it is shown, which command language (emulation number, 1 to 7) and
// port settings it needs, whether the user is asked for the drawer polarity, and the model-name
// prefixes by which a found printer is recognised.
struct ModelCapabilityRow {
    std::string title;
    int emulation = 1;
    bool asksCashDrawerPolarity = false;
    std::string portSettings;
    std::vector<std::string> modelNamePrefixes;
};

// The model table. Built once, on first use, and never changed afterwards.
class ModelCapability {
public:
    static int modelIndexCount();
    static const std::vector<ModelIndex>& modelIndexOrder();
    // None for `none`.
    static const ModelCapabilityRow* capabilityRow(ModelIndex model);
    // The row whose matching prefix is the longest; `none` when no prefix matches.
    static ModelIndex modelIndexForModelName(const std::string& modelName);

private:
    struct Table;
    static const Table& buildModelCapabilityTable();
};
