/*
 * Defines the interface through which a print job is written, one append call after another,
 * without the caller knowing the printer's command language. A caller works through a base
 * reference, begins and ends the document, and reads the finished bytes from commands(). Derived
 * builders override the primitives and write to the same buffer through commandBuffer(), so call
 * order is byte order. The class keeps no record of the styles, position or page mode currently
 * set; pairing and restoring them is up to the caller or the composite used.
 */
#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-extension/SCBRect.h"

#include <cstdint>
#include <vector>

// Forward declarations are enough because the header uses these types just by pointer or
// reference; source files that build a converter include its header.
class SCBBitmapConverter;
// Repeats cairo's own typedef, which C++ accepts when both name the same type, so including
// cairo.h next to this header still compiles.
typedef struct _cairo_surface cairo_surface_t;
namespace platform {
class PixelRows;
}

// Base of every printer command builder. It holds the whole append vocabulary:
// - primitives (virtual, empty here): each emulation builder hands its buffer to the encoder of
//   its command language;
// - composites: written once here on top of the primitives, always through virtual calls, so an
//   emulation's overrides take effect inside them;
// - byte operations: the caller's bytes, unchanged. appendByte/appendData/appendBytes may be
//   overridden (a raster-only language drops text); the raw forms always append.
// Bytes-and-length forms copy the bytes into a byte string and call the data form.
class ISCBBuilder {
public:
    virtual ~ISCBBuilder() = default;

    // The builder's own buffer: bytes appended later show up in it too; copy it to keep a
    // snapshot.
    const platform::Bytes& commands() const { return commands_; }

    virtual void beginDocument() {}
    virtual void endDocument() {}
    virtual void appendInitialization(uint64_t /*type*/) {}

    // Unlike the other primitives, these have working defaults, so a derived class overrides them
    // just to change or drop text. The three write independently; overriding one does not alter
    // the other two.
    virtual void appendByte(uint8_t data);
    virtual void appendData(const platform::Bytes& data);
    virtual void appendBytes(const uint8_t* bytes, uint64_t length);
    // Not virtual, so a ready-made command sequence goes in even where the builder filters text.
    void appendRawByte(uint8_t data);
    void appendRawData(const platform::Bytes& data);
    void appendRawBytes(const uint8_t* bytes, uint64_t length);

    virtual void appendFontStyle(uint64_t /*type*/) {}
    virtual void appendCodePage(uint64_t /*type*/) {}
    virtual void appendInternational(uint64_t /*type*/) {}

    // Two separate virtuals share this name. A derived class that declares one of them hides the
    // other for calls made through the derived type, unless it overrides both or adds a using
    // declaration; calls through ISCBBuilder see both.
    virtual void appendLineFeed() {}
    void appendDataWithLineFeed(const platform::Bytes& data);
    void appendBytesWithLineFeed(const uint8_t* bytes, uint64_t length);
    virtual void appendLineFeed(int64_t /*line*/) {}
    void appendDataWithLineFeed(const platform::Bytes& data, int64_t line);
    void appendBytesWithLineFeed(const uint8_t* bytes, uint64_t length, int64_t line);
    virtual void appendUnitFeed(int64_t /*unit*/) {}
    void appendDataWithUnitFeed(const platform::Bytes& data, int64_t unit);
    void appendBytesWithUnitFeed(const uint8_t* bytes, uint64_t length, int64_t unit);

    virtual void appendCharacterSpace(int64_t /*space*/) {}
    virtual void appendLineSpace(int64_t /*lineSpace*/) {}

    virtual void appendEmphasis(bool /*emphasis*/) {}
    // Not virtual; a derived class changes the result through appendEmphasis and appendData.
    void appendDataWithEmphasis(const platform::Bytes& data);
    void appendBytesWithEmphasis(const uint8_t* bytes, uint64_t length);
    virtual void appendInvert(bool /*invert*/) {}
    void appendDataWithInvert(const platform::Bytes& data);
    void appendBytesWithInvert(const uint8_t* bytes, uint64_t length);

    // Both factors go in one call, 1 meaning normal size; the height and width helpers below
    // therefore set the other factor to 1.
    virtual void appendMultiple(int64_t /*width*/, int64_t /*height*/) {}
    void appendDataWithMultiple(const platform::Bytes& data, int64_t width, int64_t height);
    void appendBytesWithMultiple(const uint8_t* bytes, uint64_t length, int64_t width,
                                 int64_t height);
    void appendMultipleHeight(int64_t height);
    void appendDataWithMultipleHeight(const platform::Bytes& data, int64_t height);
    void appendBytesWithMultipleHeight(const uint8_t* bytes, uint64_t length, int64_t height);
    void appendMultipleWidth(int64_t width);
    void appendDataWithMultipleWidth(const platform::Bytes& data, int64_t width);
    void appendBytesWithMultipleWidth(const uint8_t* bytes, uint64_t length, int64_t width);

    virtual void appendUnderLine(bool /*underLine*/) {}
    void appendDataWithUnderLine(const platform::Bytes& data);
    void appendBytesWithUnderLine(const uint8_t* bytes, uint64_t length);

    virtual void appendLogo(uint64_t /*size*/, int64_t /*number*/) {}

    virtual void appendAbsolutePosition(int64_t /*position*/) {}
    void appendDataWithAbsolutePosition(const platform::Bytes& data, int64_t position);
    void appendBytesWithAbsolutePosition(const uint8_t* bytes, uint64_t length, int64_t position);
    // Takes SCBAlignment position values. The setting is meant to last until another call changes
    // it, which is why the aligned composites finish with left.
    virtual void appendAlignment(int64_t /*position*/) {}
    void appendDataWithAlignment(const platform::Bytes& data, int64_t position);
    void appendBytesWithAlignment(const uint8_t* bytes, uint64_t length, int64_t position);

    virtual void appendHorizontalTabPosition(const std::vector<int64_t>& /*positions*/) {}
    virtual void appendCutPaper(int64_t /*action*/) {}

    // A fixed front for the two-argument virtual: it adds the default time of 200, so overriding
    // the two-argument form covers both.
    void appendPeripheral(int64_t channel);
    virtual void appendPeripheral(int64_t /*channel*/, int64_t /*time*/) {}
    void appendSound(int64_t channel);
    virtual void appendSound(int64_t /*channel*/, int64_t /*repeat*/) {}

    // The base checks none of these values, so limits on data length, characters or sizes are left
    // to the encoder of the derived builder.
    virtual void appendBarcodeData(const platform::Bytes& /*data*/, uint64_t /*symbology*/,
                                   uint64_t /*width*/, int64_t /*height*/, bool /*hri*/) {}
    void appendBarcodeBytes(const uint8_t* bytes, uint64_t length, uint64_t symbology,
                            uint64_t width, int64_t height, bool hri);
    // Virtual, unlike the aligned form, so a language that places the position inside the barcode
    // command can replace the default of a position followed by the barcode.
    virtual void appendBarcodeDataWithAbsolutePosition(const platform::Bytes& data,
                                                       uint64_t symbology, uint64_t width,
                                                       int64_t height, bool hri, int64_t position);
    void appendBarcodeBytesWithAbsolutePosition(const uint8_t* bytes, uint64_t length,
                                                uint64_t symbology, uint64_t width, int64_t height,
                                                bool hri, int64_t position);
    void appendBarcodeDataWithAlignment(const platform::Bytes& data, uint64_t symbology,
                                        uint64_t width, int64_t height, bool hri, int64_t position);
    void appendBarcodeBytesWithAlignment(const uint8_t* bytes, uint64_t length, uint64_t symbology,
                                         uint64_t width, int64_t height, bool hri,
                                         int64_t position);

    // The parameters after the data are all integers, so swapped arguments compile without
    // complaint; keep this order when overriding or forwarding.
    virtual void appendPdf417Data(const platform::Bytes& /*data*/, int64_t /*line*/,
                                  int64_t /*column*/, uint64_t /*level*/, int64_t /*module*/,
                                  int64_t /*aspect*/) {}
    void appendPdf417Bytes(const uint8_t* bytes, uint64_t length, int64_t line, int64_t column,
                           uint64_t level, int64_t module, int64_t aspect);
    virtual void appendPdf417DataWithAbsolutePosition(const platform::Bytes& data, int64_t line,
                                                      int64_t column, uint64_t level,
                                                      int64_t module, int64_t aspect,
                                                      int64_t position);
    void appendPdf417BytesWithAbsolutePosition(const uint8_t* bytes, uint64_t length, int64_t line,
                                               int64_t column, uint64_t level, int64_t module,
                                               int64_t aspect, int64_t position);
    void appendPdf417DataWithAlignment(const platform::Bytes& data, int64_t line, int64_t column,
                                       uint64_t level, int64_t module, int64_t aspect,
                                       int64_t position);
    void appendPdf417BytesWithAlignment(const uint8_t* bytes, uint64_t length, int64_t line,
                                        int64_t column, uint64_t level, int64_t module,
                                        int64_t aspect, int64_t position);

    // Model comes before level, both unsigned, so the compiler does not catch a swap.
    virtual void appendQrCodeData(const platform::Bytes& /*data*/, uint64_t /*model*/,
                                  uint64_t /*level*/, int64_t /*cell*/) {}
    void appendQrCodeBytes(const uint8_t* bytes, uint64_t length, uint64_t model, uint64_t level,
                           int64_t cell);
    virtual void appendQrCodeDataWithAbsolutePosition(const platform::Bytes& data, uint64_t model,
                                                      uint64_t level, int64_t cell,
                                                      int64_t position);
    void appendQrCodeBytesWithAbsolutePosition(const uint8_t* bytes, uint64_t length,
                                               uint64_t model, uint64_t level, int64_t cell,
                                               int64_t position);
    void appendQrCodeDataWithAlignment(const platform::Bytes& data, uint64_t model, uint64_t level,
                                       int64_t cell, int64_t position);
    void appendQrCodeBytesWithAlignment(const uint8_t* bytes, uint64_t length, uint64_t model,
                                        uint64_t level, int64_t cell, int64_t position);

    // Images: the raster primitive takes a converted image; the image forms convert first
    // (width -1 keeps the image's own width; rotation 0 is none).
    virtual void appendBitmap(const SCBBitmapConverter& /*converter*/, int64_t /*position*/,
                              bool /*compression*/) {}
    void appendBitmap(cairo_surface_t* image, bool diffusion, int64_t width, bool bothScale,
                      int64_t rotation);
    // With three arguments the number is a rotation, so appendBitmap(image, true, 384) asks for
    // rotation 384 and not width 384; a width needs a form that also takes bothScale.
    void appendBitmap(cairo_surface_t* image, bool diffusion, int64_t rotation);
    void appendBitmap(cairo_surface_t* image, bool diffusion, int64_t width, bool bothScale);
    void appendBitmap(cairo_surface_t* image, bool diffusion);
    // A picture streamed row by row, printed at the size it has.
    void appendBitmap(platform::PixelRows& image, bool diffusion);
    // The position reaches the raster primitive as an argument instead of through a separate
    // appendAbsolutePosition call.
    void appendBitmapWithAbsolutePosition(cairo_surface_t* image, bool diffusion, int64_t width,
                                          bool bothScale, int64_t rotation, int64_t position);
    // Of the two trailing numbers the first is the rotation and the second the position.
    void appendBitmapWithAbsolutePosition(cairo_surface_t* image, bool diffusion, int64_t rotation,
                                          int64_t position);
    void appendBitmapWithAbsolutePosition(cairo_surface_t* image, bool diffusion, int64_t width,
                                          bool bothScale, int64_t position);
    void appendBitmapWithAbsolutePosition(cairo_surface_t* image, bool diffusion, int64_t position);
    // Here position is an alignment value, not a distance as in the absolute forms.
    void appendBitmapWithAlignment(cairo_surface_t* image, bool diffusion, int64_t width,
                                   bool bothScale, int64_t rotation, int64_t position);
    void appendBitmapWithAlignment(cairo_surface_t* image, bool diffusion, int64_t rotation,
                                   int64_t position);
    void appendBitmapWithAlignment(cairo_surface_t* image, bool diffusion, int64_t width,
                                   bool bothScale, int64_t position);
    void appendBitmapWithAlignment(cairo_surface_t* image, bool diffusion, int64_t position);

    virtual void appendBlackMark(int64_t /*type*/) {}
    // Opens page mode for the rectangle; endPageMode has to follow. The base does not track
    // whether page mode is open, so nothing here stops nested or unmatched calls.
    virtual void beginPageMode(const SCBRect& /*rect*/, int64_t /*rotation*/) {}
    virtual void endPageMode() {}
    virtual void appendPageModeVerticalAbsolutePosition(int64_t /*position*/) {}
    virtual void appendPageModeRotation(int64_t /*rotation*/) {}

protected:
    // What the emulation builders hand to their encoders.
    platform::Bytes& commandBuffer() { return commands_; }

private:
    // Private, so readers get it const through commands() and derived builders write through
    // commandBuffer(). This class has no clear operation of its own; the bytes stay as further
    // commands are added.
    platform::Bytes commands_;
};
