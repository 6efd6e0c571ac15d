/*
 * Finds a Hunspell dictionary on disk by language name, wraps it as a speller, and cuts text into
 * the words to check. OpenSpeller and SpellerInstalled share one search over a list of folders.
 * Only OpenSpeller goes on to load the files, so it can still throw over a dictionary that
 * SpellerInstalled reports as present. Words and suggestions are converted between String and
 * UTF-8 at each call into Hunspell.
 */
#include "platform/automation/speller.h"

#include "platform/automation/oleerrors.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/unicode.h"

#include <hunspell/hunspell.hxx>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmora {

namespace {

namespace fs = std::filesystem;

// The order is the search order: DICPATH's folders come before the system ones, so a dictionary
// there wins over an installed one of the same name.
std::vector<std::string> DictionaryFolders() {
    std::vector<std::string> Folders;
    if (const char* P = std::getenv("DICPATH")) {
        std::string S = P;
        std::size_t From = 0;
        // From ends at size + 1, which lets the last piece through without a closing colon. Empty
        // pieces are dropped: "a::b" gives "a" and "b", and an empty DICPATH adds nothing.
        while (From <= S.size()) {
            std::size_t To = S.find(':', From);
            if (To == std::string::npos)
                To = S.size();
            if (To > From)
                Folders.push_back(S.substr(From, To - From));
            From = To + 1;
        }
    }
    Folders.push_back("/usr/share/hunspell");
    Folders.push_back("/usr/share/myspell/dicts");
    return Folders;
}

// The .aff path of Language, or empty. The name must be a plain language
// tag: it becomes part of a path.
std::string FindDictionary(const String& Language) {
    if (Language.empty())
        return {};
    // Letters, digits, '_' and '-' leave no way to write a dot or a slash, so the name cannot lead
    // out of the folder it is joined to.
    for (Char C : Language)
        if (!((C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_' ||
              C == u'-'))
            return {};
    std::string Name = StringToUtf8(Language);
    std::error_code Ec;
    for (const std::string& F : DictionaryFolders()) {
        fs::path Aff = fs::path(F) / (Name + ".aff");
        fs::path Dic = fs::path(F) / (Name + ".dic");
        // Both files must be in the same folder. The error code overload makes an unreadable or
        // absent folder count as "not here" instead of throwing.
        if (fs::is_regular_file(Aff, Ec) && fs::is_regular_file(Dic, Ec))
            return Aff.string();
    }
    return {};
}

class THunspellSpeller : public TSpeller {
public:
    // Aff must end in ".aff": its last four characters are cut to name the word list, so
    // "x/en_US.aff" is paired with "x/en_US.dic".
    THunspellSpeller(String Language, const std::string& Aff)
        : FLanguage(std::move(Language)),
          FHunspell(Aff.c_str(), (Aff.substr(0, Aff.size() - 4) + ".dic").c_str()) {
        std::string Enc = FHunspell.get_dict_encoding();
        for (char& C : Enc)
            C = char(std::toupper(static_cast<unsigned char>(C)));
        // Check and Suggest pass UTF-8 bytes straight to Hunspell, which takes them in the
        // dictionary's own encoding, so any other encoding is refused here.
        if (Enc != "UTF-8" && Enc != "UTF8")
            throw EOleError(u"The dictionary " + FLanguage + u" is not in UTF-8 (" + Utf8ToString(Enc) + u")");
    }
    const String& GetLanguage() const override { return FLanguage; }
    Boolean Check(const String& Word) override { return FHunspell.spell(StringToUtf8(Word)); }
    std::vector<String> Suggest(const String& Word) override {
        std::vector<String> Out;
        for (const std::string& S : FHunspell.suggest(StringToUtf8(Word)))
            Out.push_back(Utf8ToString(S));
        return Out;
    }

private:
    String FLanguage;
    Hunspell FHunspell;
};

} // namespace

std::unique_ptr<TSpeller> OpenSpeller(const String& Language) {
    std::string Aff = FindDictionary(Language);
    if (Aff.empty())
        throw EOleError(u"No spelling dictionary is installed for the language " +
                        (Language.empty() ? String(u"(none)") : Language));
    return std::make_unique<THunspellSpeller>(Language, Aff);
}

Boolean SpellerInstalled(const String& Language) { return !FindDictionary(Language).empty(); }

// Matches the whole identifier, with no fallback to a related language; 1034 and 3082 both give
// es_ES. The empty result for an unknown one makes OpenSpeller throw.
String LanguageOfLCID(Integer LCID) {
    struct TEntry {
        Integer Id;
        const Char* Name;
    };
    static const TEntry Table[] = {
        {1033, u"en_US"}, {2057, u"en_GB"}, {3081, u"en_AU"}, {4105, u"en_CA"}, {5129, u"en_NZ"},
        {7177, u"en_ZA"}, {1031, u"de_DE"}, {2055, u"de_CH"}, {3079, u"de_AT"}, {1036, u"fr_FR"},
        {3084, u"fr_CA"}, {2060, u"fr_BE"}, {1034, u"es_ES"}, {3082, u"es_ES"}, {2058, u"es_MX"},
        {1040, u"it_IT"}, {1043, u"nl_NL"}, {1046, u"pt_BR"}, {2070, u"pt_PT"}, {1053, u"sv_SE"},
        {1030, u"da_DK"}, {1044, u"nb_NO"}, {1035, u"fi_FI"}, {1045, u"pl_PL"}, {1029, u"cs_CZ"},
        {1049, u"ru_RU"}, {1038, u"hu_HU"},
    };
    for (const TEntry& E : Table)
        if (E.Id == LCID)
            return E.Name;
    return {};
}

std::vector<TSpellingWord> SpellingWords(const String& Text) {
    std::vector<TSpellingWord> Words;
    const Integer N = Integer(Text.size());
    auto IsApostrophe = [](Char C) { return C == u'\'' || C == u'\u2019'; };
    Integer I = 0;
    while (I < N) {
        if (!IsUnicodeLetterOrDigit(Text[std::size_t(I)])) {
            ++I;
            continue;
        }
        Integer Start = I;
        Boolean Digit = false;
        while (I < N) {
            Char C = Text[std::size_t(I)];
            if (IsUnicodeLetterOrDigit(C)) {
                Digit = Digit || !IsUnicodeLetter(C);
                ++I;
            } else if (IsApostrophe(C) && I + 1 < N && IsUnicodeLetter(Text[std::size_t(I + 1)])) {
                ++I;
            } else {
                break;
            }
        }
        if (!Digit)
            Words.push_back({Start, I - Start});
    }
    return Words;
}

} // namespace velmora
