// Setup files: a design as a UTF-8 JSON text (docs/setup-format.md), read
// and written whole.
//
// Reading builds a new Setup and hands it over only when the whole file was
// read: a file that is missing, unreadable, too large, not JSON, nested too
// deeply, of the wrong shape, of a newer format, or that names a kind,
// parameter or element that does not exist gives one message instead,
// naming the file and the first problem found. Nothing here throws, and no
// input crashes or hangs the reader.
//
// Writing gives the same text for equal setups, with numbers that read back
// to the same bits (infinities and not-a-number as the strings "inf", "-inf"
// and "nan") and a point as decimal separator whatever the locale.
#ifndef QUON_LIB_DESIGN_SETUPFILE_H
#define QUON_LIB_DESIGN_SETUPFILE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/design/setup.h"

class SetupFile {
public:
    struct ReadResult {
        std::optional<Setup> setup;  // only when the whole file was read
        std::string message;         // why not: "NAME: the first problem"
        // The system's error number (ENOENT, EACCES, EISDIR, ...) when the
        // file itself could not be opened or read; 0 for a problem of its
        // content, and for a device or pipe.
        int error = 0;

        explicit operator bool() const { return setup.has_value(); }
    };

    // The format version this program writes, and the newest it reads.
    static constexpr int version = 1;
    // Larger files are refused before they are read.
    static constexpr std::uintmax_t maxBytes = 16u * 1024u * 1024u;
    // Arrays and objects nested deeper than this are refused before parsing:
    // a setup needs four levels, and a hostile file must not exhaust the stack.
    static constexpr int maxDepth = 64;
    // Files of more elements are refused: the 16 MB allow about a million,
    // far beyond any optical system, and every front end analyses the whole
    // path at once.
    static constexpr std::size_t maxElements = 100000;

    // The file text: two-space indentation, keys in a fixed order, an
    // element's parameters in the element's order, a final newline.
    static std::string write(const Setup& setup);

    // Reads a setup from 'text'; 'fileName' only names the file in messages.
    static ReadResult parse(const std::string& text, const std::string& fileName);
    // Reads the file at 'path'; the message names the file by 'path'.
    static ReadResult read(const std::string& path);

    // Writes the file text to 'path' as ReplaceFile does: the old file stays
    // as it was unless the whole new text reached the disk. False on
    // failure, with the system's reason ("No space left on device",
    // "Permission denied", "Is a directory") in 'reason' when given.
    static bool save(const Setup& setup, const std::string& path, std::string* reason = nullptr);
};

#endif // QUON_LIB_DESIGN_SETUPFILE_H
