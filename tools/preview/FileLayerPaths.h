// Turns the "\" separators of content paths into "/" for the data file classes, as the saver's file layer
// does before it loads content.
#pragma once

void UseFileLayerForDataFiles();
