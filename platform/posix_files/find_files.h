// The directory searches' shared listing on POSIX. A search with wildcards
// reads the whole directory once and keeps the names it may show; a later
// search of the same directory is served from them while nothing can have
// changed it: the program has started no child and read no key since, the
// listing is young, and the directory's own stamps say it is unchanged.
#pragma once

// Drops the kept listing. RunProgram and ReadKeyChar call it: a child may
// change the directory, and a key may come after any time at all. Any
// platform operation that changes a directory must call it too.
void ForgetDirectoryListing();

// Called when a directory read begins and then every 1,024 entries (read,
// or gone through by a search), so that a long search can show the
// screen. None by default.
void SetDirectoryReadProgress(void (*progress)());
