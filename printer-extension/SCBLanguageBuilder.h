/*
 * Gives the builders of the different command languages a shared set of overrides without
 * repeating the declarations in each one. A call through ISCBBuilder reaches an override here,
 * whose body is supplied per language and uses language() to get at the concrete builder. The
 * template holds no data of its own, so state lives in the derived builder.
 */
#pragma once

#include "printer-extension/ISCBBuilder.h"

#include <cstdint>
#include <vector>

// The commands every command language encodes in a form of its own, declared once for all the
// languages: a language's builder derives from SCBLanguageBuilder<itself> and defines each of
// them in its own source file, reaching its own state through language().
template <class Language> class SCBLanguageBuilder : public ISCBBuilder {
public:
    using ISCBBuilder::appendBitmap;
    using ISCBBuilder::appendPeripheral;
    using ISCBBuilder::appendSound;

    // The overrides from here on are declared without bodies; a language that leaves one undefined
    // typically fails at link time, not when this header is compiled.
    void beginDocument() override;
    void endDocument() override;
    // The type is a plain integer, not an enum, so a number without a name compiles and has to be
    // handled by the code that receives it.
    void appendInitialization(uint64_t type) override;
    void appendFontStyle(uint64_t type) override;
    void appendCodePage(uint64_t type) override;
    void appendInternational(uint64_t type) override;
    void appendLineFeed() override;
    void appendLineFeed(int64_t line) override;
    void appendUnitFeed(int64_t unit) override;
    void appendCharacterSpace(int64_t space) override;
    void appendLineSpace(int64_t lineSpace) override;
    void appendEmphasis(bool emphasis) override;
    void appendInvert(bool invert) override;
    void appendMultiple(int64_t width, int64_t height) override;
    void appendUnderLine(bool underLine) override;
    void appendLogo(uint64_t size, int64_t number) override;
    void appendAbsolutePosition(int64_t position) override;
    void appendAlignment(int64_t position) override;
    void appendHorizontalTabPosition(const std::vector<int64_t>& positions) override;
    void appendCutPaper(int64_t action) override;
    // Declaring this overload would hide the others of the same name in ISCBBuilder; the
    // using-declaration above keeps them callable on a builder. The same holds for appendSound and
    // appendBitmap.
    void appendPeripheral(int64_t channel, int64_t time) override;
    void appendSound(int64_t channel, int64_t repeat) override;
    void appendBlackMark(int64_t type) override;
    void beginPageMode(const SCBRect& rect, int64_t rotation) override;
    void endPageMode() override;
    void appendPageModeVerticalAbsolutePosition(int64_t position) override;
    void appendPageModeRotation(int64_t rotation) override;
    void appendBarcodeData(const platform::Bytes& data, uint64_t symbology, uint64_t width,
                           int64_t height, bool hri) override;
    void appendPdf417Data(const platform::Bytes& data, int64_t line, int64_t column, uint64_t level,
                          int64_t module, int64_t aspect) override;
    void appendQrCodeData(const platform::Bytes& data, uint64_t model, uint64_t level,
                          int64_t cell) override;
    void appendBitmap(const SCBBitmapConverter& converter, int64_t position,
                      bool compression) override;

protected:
    // The cast has no run-time check and is valid only when Language itself derives from
    // SCBLanguageBuilder<Language>; naming another builder there would be undefined behaviour. The
    // derived part does not exist yet while this base is being constructed, so its state must not
    // be used from a base constructor.
    Language& language() { return static_cast<Language&>(*this); }
};
