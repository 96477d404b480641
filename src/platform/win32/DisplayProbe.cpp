// A Windows session always has its desktop to draw on: the probe answers at once, so no text is ever needed
// for the other answers.
#include "platform/DisplayProbe.h"

DisplayAnswer ProbeXDisplay()
{
    return DisplayAnswer::Answers;
}

std::string NoDisplayText(DisplayAnswer /*answer*/)
{
    return {};
}
