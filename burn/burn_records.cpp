/*
 * Fills the log list with each attempt's serial and outcome, newest at row 0, and gives a token's
 * model label from the first seven characters of its serial number.
 */
#include "burn/burn_records.h"

#include "res/resource.h"

void AddLogRow(Dialog& dlg, const std::u16string& serial, bool success) {
    const std::u16string state = success ? u"Successful operation" : u"Operation failed";
    dlg.ui.ListInsertRow(IDC_LOG_LIST, 0, {serial, state});
}

std::string ModelForSerial(const std::string& serial) {
    struct Model {
        const char* prefix;
        const char* label;
    };
    static constexpr Model kModels[] = {
        {"4172031", "K710"},    {"4172033", "K711"},    {"4172020", "Pebble2"},
        {"4172021", "Pebble3"}, {"4172029", "Pebble3"}, {"4172032", "Cardlet1"},
    };
    constexpr size_t kPrefixLength = 7;
    // A serial shorter than seven characters, or with no listed prefix, gets the generic label;
    // "4172029…" gives "Pebble3", as "4172021…" does.
    if (serial.size() >= kPrefixLength)
        for (const Model& model : kModels)
            if (serial.compare(0, kPrefixLength, model.prefix) == 0) return model.label;
    return "Tamrek Programmable Token";
}
