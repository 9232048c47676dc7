#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Memos as a person types them, each with its "Memo" element as a song file holds it: as the
// program writes it, or as text a file may give as CDATA.
namespace MemoTexts
{
struct Case
{
    const char* what;
    std::string element;   // in the file
    juce::String memo;     // as read
    std::string written;   // as the program writes it, when not as in the file

    std::string writtenElement() const { return written.empty() ? element : written; }
};

inline const std::vector<Case>& cases()
{
    static const std::vector<Case> all {
        { "spaces", "<Memo>   </Memo>", "   ", {} },
        { "a tab", "<Memo>&#9;</Memo>", "\t", {} },
        { "a line feed", "<Memo>\n</Memo>", "\n", {} },
        { "a blank line", "<Memo>\r\n</Memo>", "\r\n", {} },
        { "blanks of every kind", "<Memo> &#9;\r\n \n</Memo>", " \t\r\n \n", {} },
        { "blanks around text", "<Memo>  a b&#9;\r\n</Memo>", "  a b\t\r\n", {} },
        { "nothing", "<Memo></Memo>", "", {} },
        { "a space as CDATA", "<Memo><![CDATA[ ]]></Memo>", " ", "<Memo> </Memo>" },
        { "text as CDATA between blanks", "<Memo> <![CDATA[a ]]>&#9;</Memo>", " a \t", "<Memo> a &#9;</Memo>" },
    };
    return all;
}

// A song of one pattern with one track, holding the memo element.
inline std::string songHolding (const std::string& memoElement)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tolvane xmlver=\"1\" bpm=\"120\">" + memoElement
           + "<Patterns><Pattern numBeats=\"4\" uuid=\"p\" name=\"P\"><Track uuid=\"t\" size=\"16\" subdiv=\"4\" name=\"T\"/>"
             "</Pattern></Patterns><Songs><Song/></Songs></Tolvane>";
}
}
