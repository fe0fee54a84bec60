// Prints every string table for translation review: table name, a tab, the language code,
// a tab, and the text as UTF-8, one line per entry.

#include "text/StrRes.h"
#include "text/Table.h"

#include <cstdio>

namespace
{
    /** The tables beside the texts: typeface names and the language list's own names. */
    const StrRes::NamedTable tablesBesideTheTexts[] = {
        { "DEFAULT_FONT_WIN", StrRes::DEFAULT_FONT_WIN },
        { "DEFAULT_FONT_MAC", StrRes::DEFAULT_FONT_MAC },
        { "LANGUAGE_SELECTION", StrRes::LANGUAGE_SELECTION },
    };

    void print (const StrRes::NamedTable& table)
    {
        for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
            std::printf ("%s\t%s\t%s\n", table.name, plangList[lang].toRawUTF8(), table.entries[lang].toRawUTF8());
    }
}

int main()
{
    for (const auto& table : tablesBesideTheTexts)
        print (table);

    for (const auto& table : StrRes::textTables)
        print (table);

    return 0;
}
