// A spelling dictionary of one language: whether a word is spelled right and
// what it might have meant. One implementation, on the system's Hunspell
// dictionaries (<language>.aff and .dic, e.g. en_US, in DICPATH's folders,
// else /usr/share/hunspell and /usr/share/myspell/dicts); tests and the
// word-processor stand-in see only this interface.
//
// Words are split out of text by SpellingWords: runs of letters and digits
// with apostrophes inside them; a run holding a digit is no word to check.
#pragma once

#include "platform/rtl/types.h"

#include <memory>
#include <vector>

namespace velmora {

class TSpeller {
public:
    virtual ~TSpeller() = default;
    virtual const String& GetLanguage() const = 0;
    virtual Boolean Check(const String& Word) = 0;
    // Best first; empty when the dictionary has nothing near.
    virtual std::vector<String> Suggest(const String& Word) = 0;
};

// The dictionary of Language ("en_US"); EOleError when it is not installed
// or cannot be read.
std::unique_ptr<TSpeller> OpenSpeller(const String& Language);
// Whether the dictionary of Language is installed.
Boolean SpellerInstalled(const String& Language);

// The dictionary name of a Windows language identifier (1033 "en_US", 2057
// "en_GB", 1031 "de_DE", ...); empty for one it does not know.
String LanguageOfLCID(Integer LCID);

struct TSpellingWord {
    Integer Start = 0; // 0-based
    Integer Length = 0;
};
// The words of Text to check, in order.
std::vector<TSpellingWord> SpellingWords(const String& Text);

} // namespace velmora
