/*
 * Checks how the text loader picks its language from the locale variables when it is created, what
 * it answers for ids and languages outside its tables, how a language switch changes texts, fonts
 * and references already handed out, and its single-instance life cycle. Every fixture releases
 * the instance in TearDown, so the next getInstance builds a new loader that reads the environment
 * again. The environment is always set up before the loader is fetched, because the language is
 * chosen at creation.
 */
#include "text/Loader.h"
#include "text/StrRes.h"

#include "tests/support/LocaleEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // One case: the variables to set and the language id the loader must pick from them.
    struct LanguageCase
    {
        const char* story;
        // The four values fill LANGUAGE, LC_ALL, LC_MESSAGES and LANG in that order, as the
        // stories name them.
        LocaleEnvironment::Settings environment;
        int expected;
    };

    // Lets gtest print a failing case by its story instead of its raw bytes.
    std::ostream& operator<< (std::ostream& os, const LanguageCase& c) { return os << c.story; }

    class LanguageChoice : public testing::TestWithParam<LanguageCase>
    {
    protected:
        // Releasing here makes each case's getInstance create a fresh loader that picks from that
        // case's own environment.
        void TearDown() override { TxtLoader::releaseInstance(); }
    };

    // For example, "fr_CA:en_US" gives LANG_FR because the first entry already matches and the
    // later one is never reached. "sv:de" skips the unsupported sv and lands on LANG_DE.
    const LanguageCase languageCases[] = {
        { "first supported entry wins although a later one matches too", { "fr_CA:en_US", nullptr, nullptr, "fr_CA.UTF-8" }, LANG_FR },
        { "an unsupported entry is skipped", { "sv:de", nullptr, nullptr, "de_DE.UTF-8" }, LANG_DE },
        { "traditional Chinese from the locale alone", { nullptr, nullptr, nullptr, "zh_TW.UTF-8" }, LANG_ZH_HANT },
        { "Hong Kong and Macau write traditional Chinese", { "zh_HK:zh_MO", nullptr, nullptr, "zh_MO.UTF-8" }, LANG_ZH_HANT },
        { "simplified Chinese for the mainland", { nullptr, nullptr, nullptr, "zh_CN.UTF-8" }, LANG_ZH_HANS },
        { "simplified Chinese for Singapore", { nullptr, nullptr, nullptr, "zh_SG.GB2312" }, LANG_ZH_HANS },
        { "a bare zh names no script and is skipped", { "zh:ja", nullptr, nullptr, "ja_JP.UTF-8" }, LANG_JA },
        { "Brazilian Portuguese matches by prefix", { nullptr, nullptr, nullptr, "pt_BR.UTF-8" }, LANG_PT },
        { "a code that merely begins like ours matches", { nullptr, nullptr, nullptr, "frr_DE.UTF-8" }, LANG_FR },
        { "the modifier is dropped", { nullptr, nullptr, nullptr, "nl_BE@euro" }, LANG_NL },
        { "LANGUAGE is ignored under the C locale", { "fr", nullptr, nullptr, "C" }, LANG_EN },
        { "LANGUAGE is ignored under C.UTF-8", { "fr", nullptr, nullptr, "C.UTF-8" }, LANG_EN },
        { "LANGUAGE is ignored under POSIX", { "it", nullptr, nullptr, "POSIX" }, LANG_EN },
        { "nothing set gives English", { nullptr, nullptr, nullptr, nullptr }, LANG_EN },
        { "LC_ALL overrides LANG", { nullptr, "ko_KR.UTF-8", nullptr, "de_DE.UTF-8" }, LANG_KO },
        { "LC_MESSAGES overrides LANG", { nullptr, nullptr, "ru_RU.UTF-8", "de_DE.UTF-8" }, LANG_RU },
        { "LC_ALL set to C hides LANGUAGE", { "es", "C", nullptr, "es_ES.UTF-8" }, LANG_EN },
        { "an identifier too long for 15 characters matches nothing", { "en_ABCDEFGHIJKLMN:es", nullptr, nullptr, "es_ES.UTF-8" }, LANG_ES },
        { "a non-ASCII identifier matches nothing", { "fr\xc3\xa9:it", nullptr, nullptr, "it_IT.UTF-8" }, LANG_IT },
        { "empty LANGUAGE entries are skipped", { "::de", nullptr, nullptr, "en_US.UTF-8" }, LANG_DE },
        { "no supported language at all gives English", { "sv:fi", nullptr, nullptr, "fi_FI.UTF-8" }, LANG_EN },
    };

    TEST_P (LanguageChoice, PicksTheFirstSupportedPreferredLanguage)
    {
        // Must come before getInstance, since the loader reads the variables only when it is
        // created.
        LocaleEnvironment env (GetParam().environment);

        auto* loader = TxtLoader::getInstance();

        EXPECT_EQ (loader->m_langId, GetParam().expected);

        // Every language is marked available, whichever one was picked.
        for (bool avail : loader->m_langAvail)
            EXPECT_TRUE (avail);

        // The title must come from the picked language's column of STR_0000, so the texts follow
        // m_langId.
        EXPECT_EQ (loader->getString (STRID_STR_0000), StrRes::STR_0000[GetParam().expected]);
    }

    INSTANTIATE_TEST_SUITE_P (Linux, LanguageChoice, testing::ValuesIn (languageCases));

    //==============================================================================
    class TextLoader : public testing::Test
    {
    protected:
        // Runs after the env member has been constructed, so the loader starts in English from
        // en_US.UTF-8.
        void SetUp() override { loader = TxtLoader::getInstance(); }
        void TearDown() override { TxtLoader::releaseInstance(); }

        LocaleEnvironment env { { nullptr, nullptr, nullptr, "en_US.UTF-8" } };
        TxtLoader* loader = nullptr;
    };

    TEST_F (TextLoader, AnswersOutOfRangeRequestsWithAnEmptyText)
    {
        // Three fixed tables plus STR_0000 to STR_0021 make 25, so 25 is one past the last id, and
        // -1 checks the other side. Each of these requests gets an empty text instead of a
        // failure.
        EXPECT_TRUE (loader->getString (static_cast<StrIdTable_t> (25)).isEmpty());
        EXPECT_TRUE (loader->getString (static_cast<StrIdTable_t> (-1)).isEmpty());
        EXPECT_TRUE (loader->getLang (LANG_MAX).isEmpty());
        EXPECT_TRUE (loader->getLang (static_cast<LangIdTable_t> (-1)).isEmpty());
        EXPECT_TRUE (loader->getFont (static_cast<LangIdTable_t> (-1)).isEmpty());
        EXPECT_TRUE (loader->getFont (LANG_MAX).isEmpty());
    }

    TEST_F (TextLoader, FixedTextsAreTheSameInEveryLanguage)
    {
        for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
        {
            loader->setLocale (static_cast<LangIdTable_t> (lang));
            EXPECT_TRUE (loader->getString (STRID_NULL_STR).isEmpty());
            // These fixed texts stay the same after every setLocale.
            EXPECT_EQ (loader->getString (STRID_NAME_000), "KPX");
            EXPECT_EQ (loader->getString (STRID_NAME_001), "KPX-TLK4");
        }
    }

    TEST_F (TextLoader, SwitchingToRussianChangesTextsAndFontButNotLanguageNames)
    {
        loader->setLocale (LANG_RU);

        EXPECT_EQ (loader->m_langId, LANG_RU);
        // The switch also changes the face that getFont() returns when called without an argument.
        EXPECT_EQ (loader->getFont(), "Geneva CY");
        EXPECT_EQ (loader->getString (STRID_STR_0004), juce::String (L"\u0417\u0430\u043a\u0440\u044b\u0442\u044c"));
        // Each language name is written in its own language, so the names don't follow setLocale.
        EXPECT_EQ (loader->getLang (LANG_EN), "English");
        EXPECT_EQ (loader->getLang (LANG_JA), juce::String (L"\u65e5\u672c\u8a9e"));
    }

    TEST_F (TextLoader, IgnoresAValueThatIsNoLanguage)
    {
        loader->setLocale (LANG_DE);

        // 12 equals LANG_MAX, one past the last language. Neither it nor -1 or 99 may move the
        // loader off German or change its texts.
        for (int bad : { 12, -1, 99 })
        {
            loader->setLocale (static_cast<LangIdTable_t> (bad));
            EXPECT_EQ (loader->m_langId, LANG_DE);
            EXPECT_EQ (loader->getString (STRID_STR_0003), "Abbrechen");
        }
    }

    TEST_F (TextLoader, HandsOutReferencesThatFollowTheLanguage)
    {
        // A reference kept across setLocale shows the new language's text, so callers may hold on
        // to it. Setting the same language a second time leaves it as it is.
        const juce::String& title = loader->getString (STRID_STR_0000);
        EXPECT_EQ (title, "Updater Program");

        loader->setLocale (LANG_NL);
        EXPECT_EQ (title, "Updateprogramma");

        loader->setLocale (LANG_NL);
        EXPECT_EQ (title, "Updateprogramma");
    }

    TEST_F (TextLoader, LoadsTheAlternativeFontsOnlyWhenAskedAndIgnoresOtherFlags)
    {
        // The default face holds until Load gets FLG_FONT_WIN. The flag values 0 and 5 change
        // nothing.
        EXPECT_EQ (loader->getFont (LANG_JA), "Hiragino Sans W5");

        loader->Load (static_cast<FlgTable_t> (0));
        loader->Load (static_cast<FlgTable_t> (5));
        EXPECT_EQ (loader->getFont (LANG_JA), "Hiragino Sans W5");
        EXPECT_EQ (loader->getFont (LANG_RU), "Geneva CY");

        loader->Load (FLG_FONT_WIN);
        EXPECT_EQ (loader->getFont (LANG_JA), "MS PGothic");
        EXPECT_EQ (loader->getFont (LANG_RU), "Verdana");
    }

    TEST (TextLoaderLifeCycle, IsOneInstanceUntilReleasedAndForgetsThePickedLanguage)
    {
        LocaleEnvironment env ({ nullptr, nullptr, nullptr, "it_IT.UTF-8" });

        // Calling createInstance twice still gives one instance, and the second release in a row
        // is harmless.
        TxtLoader::createInstance();
        auto* first = TxtLoader::getInstance();
        TxtLoader::createInstance();
        EXPECT_EQ (TxtLoader::getInstance(), first);

        first->setLocale (LANG_KO);
        TxtLoader::releaseInstance();
        TxtLoader::releaseInstance();

        auto* second = TxtLoader::getInstance();
        // The new instance picks again from it_IT and forgets the LANG_KO that was set on the old
        // one.
        EXPECT_EQ (second->m_langId, LANG_IT);
        TxtLoader::releaseInstance();
    }
}
