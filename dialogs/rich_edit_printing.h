// Printing a rich-edit box's text: the page layout on a printer and the rendering of every page,
// apart from the printer choice so that the rendering can run on any device context.
#pragma once
#include <windows.h>

namespace kestrun {

// Width or height of a page in twips from the device's size in pixels and its pixels per inch:
// whole inches only (4960 pixels at 600 per inch give 8 inches, 11520 twips). 0 for a device
// that reports no resolution.
int pageTwips(int pixels, int pixelsPerInch);

// Where rendered pages go: a printer job's pages, or anything a test counts.
class PageSink {
public:
    virtual ~PageSink() = default;
    // False when the page cannot be started or ended: the rendering stops.
    virtual bool startPage() = 0;
    virtual bool endPage() = 0;
};

// Renders the whole text of control onto device, one page between each startPage and endPage of
// pages, inside a margin of margin twips on every side, until every character is placed. A page
// that places nothing ends the rendering too (a margin that leaves no room). The control's cached
// layout is freed afterwards. Returns the number of pages rendered.
int renderAllPages(HWND control, HDC device, int margin, PageSink& pages);

}  // namespace kestrun
