/*
 * Keeps the bounds of design dialogs between sessions. Saving and restoring build the same key
 * from the dialog's name, so both calls must use the same name. Restoring first applies the stored
 * values and then fits the form to the screen, even when no key was found.
 */
#include "design/kxdesign.h"

#include "foundation/kxcommon.h"
#include "platform/classes/registry.h"
#include "platform/controls/forms.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/screen.h"

namespace velmora {

namespace {

// The leading backslash makes the path count from the root key, not from a key already open.
String DesignersKey(const String& DialogName) { return u"\\" + DesignRegistryKey() + u"\\Designers\\" + DialogName; }

} // namespace

String DesignRegistryKey() { return u"Software\\Daskette\\VelmoraSydney"; }

void kxSaveFormPosition(TCustomForm* Form, const String& DialogName) {
    if (!Form) return;
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // True creates the key when it is missing, as on the first save.
    if (!reg.OpenKey(DesignersKey(DialogName), true)) return;
    reg.WriteString(u"PositionX", IntToStr(Form->GetLeft()));
    reg.WriteString(u"PositionY", IntToStr(Form->GetTop()));
    reg.WriteString(u"Width", IntToStr(Form->GetWidth()));
    reg.WriteString(u"Height", IntToStr(Form->GetHeight()));
    reg.CloseKey();
}

void kxRestoreFormPosition(TCustomForm* Form, const String& DialogName) {
    if (!Form) return;
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(DesignersKey(DialogName))) {
        // A missing value reads as the "-1" that keeps the form's own.
        auto read = [&](const Char* Name, auto Apply) {
            const String s = reg.ValueExists(Name) ? reg.ReadString(Name) : String(u"-1");
            if (s != u"-1") Apply(StrToInt(s));
        };
        read(u"PositionX", [&](Integer v) { Form->SetLeft(kxmax(0, v)); });
        read(u"PositionY", [&](Integer v) { Form->SetTop(kxmax(0, v)); });
        read(u"Width", [&](Integer v) { Form->SetWidth(kxmax(50, v)); });
        read(u"Height", [&](Integer v) { Form->SetHeight(kxmax(50, v)); });
    }
    // Kept on the primary screen: a form larger than the screen starts at
    // its top-left corner rather than off its left or top edge.
    const Integer screenWidth = Screen ? Screen->GetWidth() : 0;
    const Integer screenHeight = Screen ? Screen->GetHeight() : 0;
    // The stored size must be applied before this. On a screen 1920 wide, a form 400 wide at 1800
    // moves to 1520; one 2000 wide gives -80, which the outer kxmax turns into 0.
    Form->SetLeft(kxmax(0, kxmin(screenWidth - Form->GetWidth(), Form->GetLeft())));
    Form->SetTop(kxmax(0, kxmin(screenHeight - Form->GetHeight(), Form->GetTop())));
}

} // namespace velmora
