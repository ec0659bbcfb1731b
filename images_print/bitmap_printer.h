// GBitmapPrinter puts a bitmap on paper: it keeps a packed device-independent copy of the bitmap
// (header, colour table, pixel rows) and stretches it onto a rectangle of a printer page, in
// horizontal strips on printers that hand out bands.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace kestrun {

class GBitmapPrinter {
public:
    // The destination is given explicitly (setDestRect); the only fit this printer has.
    static constexpr int kExplicitDestination = 3;

    GBitmapPrinter() = default;

    // Stretches the bitmap onto the destination of printer context dc (see draw); nothing
    // without a bitmap or context.
    void print(HDC dc);
    // Starts a document named docName on dc, prints the bitmap on one page and ends the
    // document (a page that does not start is not printed; the document is ended in any case).
    void printDocument(HDC dc);

    // Takes a copy of bitmap: a DIB section as it is (its colour table, its rows), any other
    // bitmap as 24-bit rows read through the screen's context with palette (may be null)
    // realised. Nothing happens when bitmap is no bitmap.
    void setBitmap(HBITMAP bitmap, HPALETTE palette);

    const char* getDocName() const { return docName; }
    // Keeps at most 259 characters of text.
    void setDocName(const char* text);
    RECT getDestRect() const { return destRect; }
    void setDestRect(const RECT& rect) {
        destRect = rect;
        fitMode = kExplicitDestination;
    }
    int getFitMode() const { return fitMode; }

    // For a strip of a band (device units) and the whole source (bitmap pixels): the part of the
    // strip inside the destination (strip is clipped to it) and the part of the source that maps
    // onto it (source becomes that part, rounded to whole pixels). False when the strip misses
    // the destination.
    bool mapBand(RECT& strip, RECT& source) const;

    // The packed bitmap (empty when none is set) and its first pixel row.
    const std::vector<std::uint8_t>& packed() const { return dib; }

private:
    // The destination for dc: with an explicit destination it stays as set.
    void layout(HDC dc) {}
    // Stretches the packed bitmap onto destRect of dc, in bands on printers that ask for them
    // (only outside the NT family; the platforms of today print in one pass).
    void draw(HDC dc);
    void drawBands(HDC dc, int width, int height);
    // Copies a bitmap of any kind as 24-bit rows.
    void loadFromDdb(HBITMAP bitmap, HPALETTE palette);
    // Copies a DIB section with its own format; a compressed one goes through loadFromDdb.
    void loadFromDibSection(HBITMAP bitmap);

    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(dib.data()); }

    std::vector<std::uint8_t> dib;  // BITMAPINFOHEADER, colour table, rows; empty when none
    std::size_t bitsOffset = 0;     // where the rows start in dib
    char docName[260] = {};
    RECT destRect{};
    int fitMode = kExplicitDestination;
};

}  // namespace kestrun
