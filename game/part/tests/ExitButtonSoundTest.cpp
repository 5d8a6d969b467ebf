// The window location's exit button asks the common sound part for its press sound: content without it is an error
// named at the click, where the game's other buttons pass over it.

#include "game/quest/QuestExitButtonObject.h"
#include "game/part/PartGame.h"
#include "game/registry/ConstructorArguments.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/TypeRegistry.h"
#include "tests/support/BoxedValues.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Engine::CRefPtr;

// The exit button made by its class name over a game part loaded from content with or without "button1".
class ExitButtonSound : public ::testing::Test {
protected:
    CQuestExitButtonObject& Load(bool bWithSound)
    {
        Content::SChapterData chapter;
        if (!bWithSound)
            chapter.omit.insert("button1");
        Content::WriteChapterData(m_dir.Path(), chapter);
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->LoadChapter();
        Engine::Reflection::CValue part;
        BoxPartGameArgument(part, m_pPart.Get());
        m_pButton.reset(Engine::Reflection::CreateInstanceOf<CQuestObject>(
            Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString("CQuestExitButtonObject")),
            TestSupport::Arguments({part})));
        return *Engine::DynamicCast<CQuestExitButtonObject>(m_pButton.get());
    }
    void TearDown() override
    {
        m_pButton = nullptr;
        m_pPart = nullptr;
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
    // Made on the heap by its factory, given back the same way.
    struct SFree {
        void operator()(CQuestObject* p) const
        {
            p->~CQuestObject();
            Engine::Reflection::DeallocateInstance(p, nullptr);
        }
    };
    std::unique_ptr<CQuestObject, SFree> m_pButton;
};

TEST_F(ExitButtonSound, AClickPlaysTheCommonPartsButtonSoundAndStartsThePush)
{
    CQuestExitButtonObject& button = Load(true);
    button.OnClick(1.0, 0.02);
    EXPECT_TRUE(m_pPart->GetPending().WasButtonSoundPlayed());
    EXPECT_TRUE(button.GetPushTween());
}

TEST_F(ExitButtonSound, AClickWithoutTheSoundNamesItAndTheOtherButtonsPassOverIt)
{
    CQuestExitButtonObject& button = Load(false);
    EXPECT_EQ(TestSupport::ErrorOf([&] { button.OnClick(1.0, 0.02); }), "Can't find FX by id = 'button1'");
    EXPECT_NO_THROW(m_pPart->GetConnectors().PlayButtonSound());
}

}  // namespace
