#pragma once

#include <juce_core/juce_core.h>

/** What a face's own metrics say about the size it draws at. */
namespace FaceMetrics
{
    /** How much larger the face's em may be drawn within its line box: the line box runs from
        the face's ascender to its descender (what a juce::Font's height covers), the em box from
        its typographic ascender to its typographic descender (OS/2 table), and the em may grow
        until it reaches the line box at the top or at the bottom. 1 for a face whose em already
        fills its line, or whose file says nothing of either. */
    float emGrowthWithinLine (const juce::File& file, int faceIndex);
}
