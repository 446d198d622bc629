#include "content/course_check.h"
#include "converter/rebagger.h"
#include "screen/screen.h"

SearchRecord ArchiveSearch{};

namespace {

// Whether base + extension is a file in the current directory. The search
// is read to its end, which closes it: only a few searches can be open at
// once, and the archive search must stay open for the whole run.
bool FileExists(TextRef base, TextRef extension) {
    Text<16> pattern{};
    Assign(pattern, base);
    Append(pattern, extension);
    SearchRecord record{};
    int16_t status = FindFirstFile(pattern, ArchiveAttribute, record);
    bool found = status == 0;
    while (status == 0) status = FindNextFile(record);
    return found;
}

}  // namespace

void ConvertArchive(TextRef archiveName) {
    Assign(ArchiveInHand, archiveName);

    PathText full{};
    ExpandPath(archiveName, full);
    PathText directory{};
    Text<8> base{};
    Text<4> extension{};
    SplitPath(full, directory, base, extension);

    // A course that is already there, packed or loose, is newer than its
    // old ARC: nothing of it is touched.
    if (FileExists(base, ".ZIP") || FileExists(base, ".FWY") || FileExists(base, ".HOF"))
        StopWithReport(CourseAlreadyThere);

    ShowBanner();

    // The unpacker adds the .ARC extension itself.
    Text<255> command{};
    Assign(command, UnpackCommand);
    Append(command, base);
    int16_t status = RunCommand(command);

    // The archive is deleted only once the course has come out of it:
    // every member its headers list lies here with its size and CRC-16.
    if (status != 0 || !FileExists(base, ".FWY") || !ArcUnpackedWell(archiveName)) StopWithReport(UnpackFailed);

    Assign(command, "DEL ");
    Append(command, archiveName);
    RunCommand(command);

    // NAME.ARC is gone, so NAME.* takes only the unpacked files.
    Assign(command, ZipCommand);
    Append(command, base);
    Append(command, " ");
    Append(command, base);
    Append(command, ".*");
    RunCommand(command);

    // The unpacked files go only once NAME.ZIP, read after the packer ran,
    // holds each of them with its size and CRC-32; otherwise they stay.
    if (!PackedWell(base)) StopWithReport(ZipNotCreated);

    Assign(command, "DEL ");
    Append(command, base);
    Append(command, ".FWY");
    RunCommand(command);
    Assign(command, "DEL ");
    Append(command, base);
    Append(command, ".HOF");
    RunCommand(command);
}

void RunRebagger() {
    StartConsole();
    DetectVideoSegment();
    FindTools();

    // The search is not restarted: the next FindNextFile continues it past
    // the files created and deleted meanwhile.
    int16_t status = FindFirstFile("*.ARC", ArchiveAttribute, ArchiveSearch);
    while (status == 0) {
        ConvertArchive(ArchiveSearch.Name);
        status = FindNextFile(ArchiveSearch);
    }
    StopWithReport(NoMoreArchives);
}
