// The word-processor stand-in: an automation server registered under the
// program identifiers the pack creates, "Word.Application" (application,
// documents, spelling) and "Word.Basic" (the command-per-method object the
// printing path drives). Everything is reached late-bound, by name.
//
// Documents are files in RTF (read and written by the platform's rich text
// engine) or plain UTF-8 text, saved back in the form they were opened in.
// Spelling is checked with the Hunspell dictionary of the document's
// language (its RTF \deflang, else its first \lang, else US English); the
// proofing pass asks the spelling corrector (spellingcorrector.h) about each
// unknown word and edits the document as it answers. There is no grammar
// checker: the grammatical-error count is always 0. FilePrint prints the
// active document on the platform's printer (Printer()), one job titled with
// the document's name, laid out by the rich edit with an inch of margin.
//
// While an instance runs it has a top-level window of class
// WordProcessorWindowClass titled "<active document's name> - <application
// name>" (the application name alone without a document); it goes when the
// instance quits or its last reference is released.
//
// Members, by object:
//   Application: Name, Visible (r/w, starts False), WindowState (r/w,
//     0 normal, 1 maximised, 2 minimised), Documents, ActiveDocument,
//     Quit(SaveChanges, OriginalFormat, RouteDocument)
//   Documents: Count, Item(Index, 1-based), Open(FileName, AskConversion,
//     ReadOnly, AddToRecent, Password, TemplatePassword, Revert,
//     WritePassword, TemplateWritePassword, Format, Encoding, Visible); only
//     FileName and ReadOnly matter here
//   Document: Name, FullName, Saved, Text, SpellingErrors (Count),
//     GrammaticalErrors (Count), CheckSpelling(), Save(),
//     Close(SaveChanges, OriginalFormat, RouteDocument)
//   Basic: FileOpen(Name), InsertFile(Name), StartOfDocument(),
//     AppMinimize(), FilePrint(Background), FileClose(Option), FileExit()
// SaveChanges/Option: -1 (Close) or 1 (FileClose) saves, anything else
// discards.
#pragma once

#include "platform/automation/olebase.h"

namespace velmora {

inline constexpr const Char* WordProcessorApplicationProgID = u"Word.Application";
inline constexpr const Char* WordProcessorBasicProgID = u"Word.Basic";
inline constexpr const Char* WordProcessorWindowClass = u"OpusApp";
inline constexpr const Char* WordProcessorName = u"Microsoft Word";
inline constexpr TCLSID CLSID_WordProcessorApplication{0x564D0100, 0, 0, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
inline constexpr TCLSID CLSID_WordProcessorBasic{0x564D0101, 0, 0, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};

// The codes of the stand-in's own exceptions (EOleException.ErrorCode).
inline constexpr HRESULT WP_E_NODOCUMENT = HRESULT(0x800A1001);  // no document is open
inline constexpr HRESULT WP_E_FILENOTFOUND = HRESULT(0x800A1002); // the file cannot be read
inline constexpr HRESULT WP_E_SAVEFAILED = HRESULT(0x800A1003);   // the file cannot be written
inline constexpr HRESULT WP_E_READONLY = HRESULT(0x800A1004);     // saving a read-only document
inline constexpr HRESULT WP_E_CLOSED = HRESULT(0x800A1005);       // the document or instance has ended
inline constexpr HRESULT WP_E_NODICTIONARY = HRESULT(0x800A1006); // no dictionary for the language
inline constexpr HRESULT WP_E_PRINTFAILED = HRESULT(0x800A1007);   // the printer refused the job
inline constexpr HRESULT WP_E_BADINDEX = HRESULT(0x800A1008);     // Documents.Item out of range

} // namespace velmora
