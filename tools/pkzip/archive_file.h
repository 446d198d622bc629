// The archive file as a libzip source: libzip reads the old archive through
// it and writes the new one into a temporary file beside it, NAME.ZIP.0
// (tools::CreateTemporary),
// which is flushed to disk, renamed over NAME.ZIP, and followed by a flush
// of the directory. Until that rename the old archive is untouched.
#pragma once

#include <zip.h>

#include <string>

namespace pkzip {

struct ArchiveFile {
    std::string name;  // as on disk, or as it will be created
    int fd = -1;       // the archive being read; -1 when there is none yet
    zip_uint64_t size = 0;
    zip_uint64_t position = 0;
    time_t mtime = 0;
    unsigned mode = 0;  // permissions the new archive gets
    bool locked = false;  // the directory lock is held: the temporary's name is fixed
    int out = -1;       // the temporary file being written
    std::string temp;
    zip_error_t error;
};

// Opens the archive for the source (a missing one is created at commit).
// Returns false with errno set when an existing archive can't be opened.
bool OpenArchiveFile(ArchiveFile& file, const std::string& name);

// A libzip source over the file; the file must outlive it.
zip_source_t* ArchiveSource(ArchiveFile& file, zip_error_t* error);

}  // namespace pkzip
