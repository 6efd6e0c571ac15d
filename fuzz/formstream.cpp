// Binary form streams: the input is the stream. A stream that does not read
// raises the platform's error with nothing left behind (LeakSanitizer sees
// a half-built component); a component read is written, and what it writes
// reads back and writes the same again (a form laid out, but for its place
// on the screen). Freeing it never raises.
#include "fuzz/fuzz.h"

#include "platform/classes/component.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/controls/forms.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"

#include <memory>

using namespace velmora;

namespace {

// The text of a written component without the root's position: a form
// that places itself (the default position cascades) moves on every read.
std::string Placeless(const TBytes& Binary) {
    std::string text = fuzz::Utf8(ObjectBinaryToText(Binary)), out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        if (line.rfind("  Left = ", 0) != 0 && line.rfind("  Top = ", 0) != 0) out += line;
        at = end;
    }
    return out;
}

TBytes Written(TComponent* C) {
    TBytesStream out{TBytes()};
    WriteComponent(&out, C);
    TBytes bytes = out.GetBytes();
    bytes.resize(std::size_t(out.GetSize()));
    return bytes;
}

// Makes the windows of a form and of every windowed control in it. A
// control is aligned once its parent has a window, and reading may or may
// not make one (a nested form, a memo's lines), so two reads of one stream
// can stand laid out and not yet laid out: forms are compared laid out, as
// they are in use.
void LayOut(TWinControl* C) {
    C->HandleNeeded();
    for (Integer i = 0; i < C->GetControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(C->GetControls(i))) LayOut(child);
}

// A form laid out and written.
TBytes LaidOutForm(TCustomForm* Form) {
    try {
        LayOut(Form);
    } catch (const std::exception& e) {
        fuzz::Fail("making the windows of a form read raised", e.what());
    }
    return Written(Form);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 16) return 0;
    TBytesStream in(TBytes(Data, Data + Size));
    TComponent* root = nullptr;
    if (fuzz::Refused<Exception>([&] { root = ReadComponent(&in); }, "ReadComponent")) return 0;
    std::unique_ptr<TComponent> first(root);
    // A windowed control read on its own has no parent window, and what it
    // keeps in its window (a memo's lines) cannot be written: the platform's
    // error says so. Nothing else may stop the writer.
    TBytes written;
    try {
        written = Written(first.get());
    } catch (const EInvalidOperation& e) {
        const String parentRequired = SParentRequired;
        const String tail = parentRequired.substr(parentRequired.find(u"' "));
        VELMORA_FUZZ_CHECK(dynamic_cast<TWinControl*>(first.get()) && e.Message().find(tail) != String::npos,
                           fuzz::Utf8(e.Message()));
        return 0;
    } catch (const std::exception& e) {
        fuzz::Fail("writing a component read raised", e.what());
    }
    TBytesStream again(written);
    TComponent* copy = nullptr;
    VELMORA_FUZZ_CHECK(!fuzz::Refused<Exception>([&] { copy = ReadComponent(&again); }, "ReadComponent"),
                       "what the component wrote does not read");
    std::unique_ptr<TComponent> second(copy);
    auto* form = dynamic_cast<TCustomForm*>(first.get());
    if (form) {
        auto* formAgain = dynamic_cast<TCustomForm*>(second.get());
        VELMORA_FUZZ_CHECK(formAgain, "a form wrote what reads as another class");
        const TBytes laidOut = LaidOutForm(form), laidOutAgain = LaidOutForm(formAgain);
        VELMORA_FUZZ_CHECK(Placeless(laidOutAgain) == Placeless(laidOut),
                           "written:\n" + Placeless(laidOut) + "\nwritten again:\n" + Placeless(laidOutAgain));
    } else {
        const TBytes rewritten = Written(second.get());
        VELMORA_FUZZ_CHECK(rewritten == written, "written:\n" + fuzz::Utf8(ObjectBinaryToText(written)) +
                                                     "\nwritten again:\n" + fuzz::Utf8(ObjectBinaryToText(rewritten)));
    }
    return 0;
}
