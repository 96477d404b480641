// What the loaders need of the process on this platform, set up once before the first application object:
// large heap blocks that go back to the system when freed, data file paths resolved through the file layer
// (content names paths with "\" and any letter case, and the user overlay comes first), the trace logs'
// folder, and the program folder as the current directory.
#pragma once

// Called once by main, before anything is loaded or logged.
void PrepareProcess();
