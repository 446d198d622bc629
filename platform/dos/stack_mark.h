// The stack's low-water mark: start-up paints the free stack; at the end
// the deepest point reached is found and, when the environment variable
// FWYSTACK names a file, appended to it in decimal ("STACK used of size").
#pragma once

namespace dosconsole {

void NoteStackLowWater();

}
