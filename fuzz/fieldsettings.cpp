// The per-field settings lists (PictureMasks, RegexMasks, ControlType) of a
// component. Input: the three lists' text, each ended by a zero byte, then
// a field name and the values to write. Readers take any list; a value
// written for a field reads back as written.
#include "fuzz/fuzz.h"

#include "foundation/kxcommon.h"
#include "platform/classes/component.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/casing.h"

#include <memory>

using namespace velmora;
using fuzz::Utf8;

namespace {

class TFuzzSettingsHolder : public TComponent {
    VELMORA_CLASS_PUBLISHED(TFuzzSettingsHolder, TComponent)
public:
    using TComponent::TComponent;
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    TStrings* GetRegexMasks() const { return FRegexMasks.get(); }
    TStrings* GetControlType() const { return FControlType.get(); }

private:
    std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FRegexMasks = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
};

// The lists' own separators: a value holding one is another line's shape.
bool Plain(const String& S, bool Semicolons) {
    for (Char c : S)
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == 0 || (Semicolons && c == u';')) return false;
    return true;
}

} // namespace

VELMORA_PUBLISHED(TFuzzSettingsHolder) {
    r.Property(u"PictureMasks", &TFuzzSettingsHolder::GetPictureMasks);
    r.Property(u"RegexMasks", &TFuzzSettingsHolder::GetRegexMasks);
    r.Property(u"ControlType", &TFuzzSettingsHolder::GetControlType);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 8192) return 0;
    fuzz::TFuzzInput in(Data, Size);
    TFuzzSettingsHolder holder(nullptr);
    holder.GetPictureMasks()->SetText(in.TakeString());
    holder.GetRegexMasks()->SetText(in.TakeString());
    holder.GetControlType()->SetText(in.TakeString());
    const String field = in.TakeString();
    const String mask = in.TakeString(), regex = in.TakeString(), error = in.TakeString();
    const String kind = in.TakeString(), params = in.TakeString();
    const Byte flags = in.TakeByte();
    const std::string what = Utf8(field);

    String m, re, msg, ct, cp;
    Boolean autoFill = false, usePicture = false, caseSensitive = false;
    kxPictureByField(&holder, field, false, m, autoFill, usePicture);
    kxRegexByField(&holder, field, re, caseSensitive, msg);
    kxDataSet_GetControl(&holder, field, ct, cp);
    if (field.empty() || !Plain(field, true)) return 0;

    if (!mask.empty() && Plain(mask, false)) {
        kxSetPictureMask(&holder, field, mask, flags & 1, flags & 2, true, true, true);
        kxPictureByField(&holder, field, false, m, autoFill, usePicture);
        VELMORA_FUZZ_CHECK(m == mask && autoFill == bool(flags & 1) && usePicture == bool(flags & 2),
                           what + ": mask " + Utf8(mask) + " read back as " + Utf8(m));
    }
    if (!regex.empty() && Plain(regex, false) && Plain(error, false)) {
        kxSetRegexMasks(&holder, field, regex, flags & 4, error);
        kxRegexByField(&holder, field, re, caseSensitive, msg);
        VELMORA_FUZZ_CHECK(re == regex && caseSensitive == bool(flags & 4) && msg == error,
                           what + ": regex " + Utf8(regex) + " read back as " + Utf8(re));
    }
    // ControlType is written to the first line of the field in any case and
    // read from the last one spelled exactly: only a field with at most one
    // line, spelled as given, reads back what was written.
    Integer lines = 0;
    bool sameSpelling = true;
    for (Integer i = 0; i < holder.GetControlType()->GetCount(); ++i) {
        const String line = holder.GetControlType()->GetStrings(i);
        const String name = line.substr(0, line.find(u';'));
        if (SameText(name, field)) {
            ++lines;
            sameSpelling = sameSpelling && name == field;
        }
    }
    if (lines <= 1 && sameSpelling && !kind.empty() && Plain(kind, true) && Plain(params, false) &&
        params.size() <= 255) {
        kxDataSet_SetControl(&holder, field, kind, params);
        kxDataSet_GetControl(&holder, field, ct, cp);
        VELMORA_FUZZ_CHECK(ct == kind || kind == u"field", what + ": control type " + Utf8(kind) + " read back as " + Utf8(ct));
        if (ct == kind) VELMORA_FUZZ_CHECK(cp == params, what + ": parameters " + Utf8(params) + " read back as " + Utf8(cp));
    }
    return 0;
}
