// Around the reply message file: reopening an earlier packet, deleting the
// reader's reply files and packing the message file into the packet.
#pragma once

#include <string>
#include <vector>

#include "kyr2rep/run_settings.h"
#include "platform/unit_of_work.h"

namespace dov::kyr2rep {

// Before anything is written or deleted: error 20 ("'%s' was not found.")
// when the pack program, or the unpack program that checks every packet,
// cannot be found, so a missing archiver never leaves the replies half
// way between the reader's files and the packet.
void check_archivers(const run_settings& s);

// Unpacks an existing packet so the new replies are added to its message
// file. True when a packet existed (the replies are then "added"). A
// non-empty message file left over from a run that was killed is newer
// than the packet's copy and is kept: no unpack over it. Before anything
// is written or deleted: error 24 with the packet's name when the
// unpacked message file is not whole blocks beginning with block 0 (the
// file the unpacking made is removed), with the leftover's name when a
// leftover is not, and with the packet's name when the unpacked file is a
// link (or anything but an ordinary file). The unpacked file is part of
// `message_file` until it commits: removed by any failure or kill before
// that.
bool reopen_packet(const run_settings& s, files::unit_of_work& message_file);

// The DEL command line for the reply texts: "DEL %s??.Msg" with the mail
// directory.
std::string delete_command_line(const run_settings& s);

// After packing: "Response.Kyr" goes as the unit `message_file` is
// committed, which puts the packet in place (error 20 with its path, and
// nothing changed, when its directory may not be written; error 3 when the
// unit cannot be committed). Then the reply texts are deleted by the pattern
// "??.Msg" in the mail directory, writing no message file (error 20 with
// the DEL command line when that fails). The message file and every
// "??.Msg" file that is not a packed reply text are spared. A run killed
// between the commit and the end of the deletion is finished by the next
// one (write_reply_file records the texts).
void delete_reply_files(const run_settings& s, files::unit_of_work& message_file,
                        const std::vector<std::string>& packed_texts);

// Has the pack program pack a copy of the message file into a copy of the
// packet, both in a private staging directory where it runs (what it
// leaves beside them goes with the directory), then checks the result: the
// unpack program run on it in a directory of its own must give back the
// message file byte for byte, else error 20 naming the pack program. The
// checked packet becomes a new copy beside the packet (part of
// `message_file`, made durable; error 3 with the packet's name when it
// cannot be), renamed over the packet when the unit is committed
// (delete_reply_files); the message file goes then too when the archiver
// moved its copy. A failure or a kill before that undoes the message file
// and the copy, so the packet, the reader's files and the message file are
// as they were before the run.
void pack_reply_file(const run_settings& s, files::unit_of_work& message_file);

}  // namespace dov::kyr2rep
