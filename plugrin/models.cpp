/*
 * Holds the model table: each row pairs a model name with one or more pairs of four-hex-digit
 * strings, and most rows share kOwnVid as the first string.
 */
#include "models.h"

namespace plugrin {

namespace {
constexpr const char* kOwnVid = "1C8A";
} // namespace

const std::vector<ModelRow>& ModelTable()
{
    // Built once on first call, with C++ static initialisation running once even for concurrent
    // callers. A pair can be listed under several names, such as kOwnVid with "3A06" in three
    // rows, so a pair alone does not single out a row.
    static const std::vector<ModelRow> rows = {
        {"TAVRO62", {{kOwnVid, "0101"}}},
        {"TAVRO62II", {{kOwnVid, "0102"}}},
        {"TAVRO63V", {{kOwnVid, "3002"}, {kOwnVid, "3A16"}, {kOwnVid, "3A18"}}},
        {"TAVRO63H", {{kOwnVid, "3012"}}},
        {"TAVRO63I", {{kOwnVid, "3004"}}},
        {"SPR-350P", {{"1504", "0006"}}},
        {"K58", {{kOwnVid, "3102"}}},
        {"TSP100", {{"0519", "0005"}}},
        {"TAVRO65", {{kOwnVid, "3502"}, {kOwnVid, "3A06"}}},
        {"TAVRO69", {{kOwnVid, "3512"}}},
        {"TM-T20", {{"04B8", "0E03"}}},
        {"TAVRO65_OEM", {{kOwnVid, "3A06"}, {kOwnVid, "3A0A"}}},
        {"TAVRO65_OEM2", {{kOwnVid, "3A06"}, {kOwnVid, "3A0A"}}},
        {"TAVRO69_OEM", {{kOwnVid, "3A08"}, {kOwnVid, "3A0C"}}},
        {"TAVRO69_OEM2", {{kOwnVid, "3A08"}, {kOwnVid, "3A0C"}}},
        {"MOLTA-710", {{kOwnVid, "3A0E"}}},
        {"MOLTA-710_OEM", {{kOwnVid, "3A10"}}},
        {"MOLTA-720", {{kOwnVid, "3A12"}, {kOwnVid, "3A14"}}},
        {"SRP-352", {{"1504", "001E"}}},
        {"OK30", {{"0525", "A700"}}},
        {"TAVRO68", {{kOwnVid, "3312"}}},
        {"TAVRO70", {{kOwnVid, "3314"}}},
        {"TAVRO64", {{kOwnVid, "3302"}}},
        {"TAVRO66", {{kOwnVid, "3304"}}},
    };
    return rows;
}

} // namespace plugrin
