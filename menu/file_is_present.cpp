#include "menu/file_is_present.h"

#include "platform/platform.h"

namespace {

// The expanded path and its directory: large texts, kept off the stack.
PathText FullPath;
PathText Directory;

}  // namespace

bool FileIsPresent(TextRef fileName) {
    SearchRecord record{};
    int16_t status = FindFirstFile(fileName, ArchiveAttribute, record);
    bool found = status == 0;
    while (status == 0) status = FindNextFile(record);
    return found;
}

void BaseNameOf(TextRef fileName, Text<8>& base) {
    Text<4> extension{};
    ExpandPath(fileName, FullPath);
    SplitPath(FullPath, Directory, base, extension);
}
