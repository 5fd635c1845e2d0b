#include "cli/consolan/switch_table.h"

namespace velkarn::consolan {

const SwitchTable& DefineSwitches()
{
    using enum SwitchKind;
    // A switch conflicts only with those that came before it: "C" then "B" passes, "B" then "C" does not.
    static const SwitchTable table{{
        {"B", Flag, {"Bd", "D", "E", "Fd", "Fe", "R", "T"}},
        {"Bd", String, {"B",  "D",  "E",  "Fd", "Fe", "G", "Ga", "I",  "L",  "O",
                        "Or", "Ou", "Ov", "R",  "S",  "T", "Y",  "Ya", "Yo", "Yn"}},
        {"C", String, {"B", "Bd", "D", "Fd", "Fe", "R"}},
        {"D", String, {"B", "Bd", "E", "Fd", "Fe", "I", "L", "O", "Or", "Ou", "Ov", "R", "S"}},
        {"E", Flag, {"B", "Bd", "D", "Fd", "Fe", "R", "T"}},
        {"Fd", String, {"B",  "Bd", "D",  "E", "Fe", "G", "Ga", "I",  "L",  "O",
                        "Or", "Ou", "Ov", "R", "S",  "T", "Y",  "Ya", "Yo", "Yn"}},
        {"Fe", String, {"B",  "Bd", "D",  "E", "Fd", "G", "Ga", "I",  "L",  "O",
                        "Or", "Ou", "Ov", "R", "S",  "T", "Y",  "Ya", "Yo", "Yn"}},
        {"G", Flag, {"Bd", "Fd", "Fe", "Ga"}},
        {"Ga", Flag, {"Bd", "Fd", "Fe", "G"}},
        {"I", List, {"Bd", "D", "Fd", "Fe", "R"}},
        {"K", String, {"Kd", "Kh", "Ky"}},
        {"Kd", String, {"K", "Kh", "Ky"}},
        {"Kh", String, {"D", "Fd", "K", "Kd", "Ky", "P", "R", "T"}},
        {"Ky", Flag, {"K", "Kd", "Kh"}},
        {"L", List, {"Bd", "D", "Fe", "Fd", "R"}},
        {"O", String, {"Bd", "D", "Fe", "Fd", "Or", "Ou", "Ov", "R"}},
        {"Or", String, {"Bd", "D", "Fe", "Fd", "O", "Ou", "Ov", "R"}},
        {"Ou", String, {"Bd", "D", "Fe", "Fd", "O", "Or", "Ov", "R"}},
        {"Ov", String, {"Bd", "D", "Fe", "Fd", "O", "Or", "Ou", "R"}},
        {"P", Secret},
        {"R", String, {"B", "Bd", "D", "E", "Fd", "Fe", "I", "L", "S"}},
        {"S", Number, {"Bd", "D", "Fe", "Fd", "R"}},
        {"T", String, {"B", "Bd", "E", "Fe", "Fd"}},
        {"Y", Flag, {"Bd", "Fe", "Fd", "Ya", "Yo", "Yn", "Yv"}},
        {"Ya", Flag, {"Bd", "Fe", "Fd", "Y", "Yo", "Yn", "Yv"}},
        {"Yo", Flag, {"Bd", "Fe", "Fd", "Y", "Ya", "Yn", "Yv"}},
        {"Yn", Flag, {"Bd", "Fe", "Fd", "Y", "Ya", "Yo", "Yv"}},
        {"Yv", Flag, {"Bd", "Fe", "Fd", "Y", "Ya", "Yo", "Yn"}},
    }};
    return table;
}

} // namespace velkarn::consolan
