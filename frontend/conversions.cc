/*
 * Holds the table that the dialogs read to learn what to ask for each conversion.
 */
#include "frontend/conversions.h"

namespace dov::frontend {

// The index is both the conversion number and the menu position, so the order has to match the
// digit or letter each menu row starts with. The flags are, in order, keeps_directory, asks_node,
// asks_sort, asks_append and asks_read: Kyr2Rep takes the directory of the chosen file and asks
// for the node, but none of the other questions.
const std::array<conversion, conversion_count> conversions = {{
    {"Archive", "0  KYR Archive File  ->  KYR Mailbag     ", "*.*", false, true, true, true, true},
    {"Pkt2Kyr", "1  FidoNet Packets   ->  KYR Mailbag     ", "*.PKT", true, true, false, true, true},
    {"Kyr2Pkt", "2  KYR Mailbag       ->  FidoNet Packets ", "*.*", false, true, false, false, false},
    {"Qwk2Kyr", "3  QWK Mailbag       ->  KYR Mailbag     ", "Messages.Dat;*.QWK", false, true, false, true, true},
    {"Kyr2Rep", "4  KYR Replies       ->  QWK Reply Bag   ", "*.Msg", true, true, false, false, false},
    {"KySplice", "5  KYR Mailbags      ->  KYR Mailbag     ", "", false, true, false, false, false},
    {"KySlice", "6  KYR Mailbag       ->  KYR Mailbags    ", "", false, true, true, false, false},
    {"Vms2Kyr", "7  VAX/VMS Mail      ->  KYR Mailbag     ", "*.*", false, true, false, true, true},
    {"Kyr2Vms", "8  KYR Replies       ->  VAX/VMS Mail    ", "*.Msg", true, true, false, false, false},
    {"ReFlag", "9  KYR Mailbag       >>  'ReFlag'        ", "Mail?Idx.Kyr", false, true, false, false, true},
    {"UnPost", "A  KYR Reply Packet  ->  KYR Replies     ", "", false, true, false, false, false},
    {"Esc2Txt", "B  ANSI File         ->  ASCII Equivalent", "*.*", false, false, false, true, false},
}};

}  // namespace dov::frontend
