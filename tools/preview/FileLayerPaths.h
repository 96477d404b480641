// Routes data file paths through the program's file layer ("\" separators, letter case, the user overlay),
// as the saver does before it loads content.
#pragma once

void UseFileLayerForDataFiles();
