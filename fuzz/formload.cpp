// Form files as a program loads them: the input is the text form, converted
// to binary and read; a control read is shown on a form and painted. Bad
// text raises EParserError, a bad form the platform's error, and nothing is
// left behind; showing, painting and freeing never raise.
#include "fuzz/fuzz.h"

#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/frames.h"
#include "platform/rtl/streams.h"
#include "platform/windows/application.h"

#include <memory>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 14) return 0;
    const String text = fuzz::Text(Data, Size);
    TBytes binary;
    if (fuzz::Refused<EParserError>([&] { binary = ObjectTextToBinary(text); }, "ObjectTextToBinary")) return 0;
    TBytesStream in(binary);
    TComponent* read = nullptr;
    if (fuzz::Refused<Exception>([&] { read = ReadComponent(&in); }, "ReadComponent")) return 0;
    std::unique_ptr<TComponent> root(read);
    std::unique_ptr<TForm> holder;
    auto* control = dynamic_cast<TControl*>(root.get());
    auto* form = dynamic_cast<TCustomForm*>(root.get());
    try {
        if (control && !form) {
            holder.reset(new TForm(nullptr));
            holder->SetBounds(0, 0, 320, 240);
            control->SetParent(holder.get());
            form = holder.get();
        }
        if (form) {
            form->Show();
            Application->ProcessMessages();
            TBitmap bitmap(Integer(320), Integer(240));
            form->PaintTo(bitmap.GetCanvas()->GetHandle(), 0, 0);
        }
    } catch (const std::exception& e) {
        fuzz::Fail("showing or painting raised", e.what());
    }
    if (control && holder) control->SetParent(nullptr);
    root.reset();
    // The shared pattern bitmaps hold device contexts: as between tests,
    // none outlives the input that made them.
    FreePatternBitmaps();
    return 0;
}
