// The camera maker note read as a TIFF image file directory (IFD): its entry with tag 1,
// which Canon cameras fill with their camera settings (an array of 16-bit values whose
// value 16 holds the ISO code when the EXIF ISO tag is missing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

struct TMakerNoteTag1 {
  bool Exists = false;  // an entry with tag 1 of 16-bit values (SHORT or SSHORT) was read
  std::vector<uint16_t> Values;
};

// Reads entry 1 of the maker note [note, note + size). bigEndian is the byte order of the
// EXIF block holding it; noteOffset, when known, is the note's position in that block
// (value offsets in a maker note normally count from the block's TIFF header).
//
// Editing software often moves a maker note without fixing its offsets, or rewrites
// the EXIF block in the other byte order while copying the maker note untouched. So:
// the note's own byte order is the one that gives a plausible directory; offsets are
// taken from a Canon footer ("II*\0" or "MM\0*" and the note's original position) when
// the note ends with one, else from noteOffset when the values then start right after
// the directory, else re-based so that they do. Values outside the note give no entry.
// Never reads outside the note; allocates at most size bytes.
TMakerNoteTag1 ReadMakerNoteTag1(const uint8_t* note, size_t size, bool bigEndian,
                                 std::optional<uint64_t> noteOffset);

}  // namespace qv
