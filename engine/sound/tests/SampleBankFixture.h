/*
 * Gives each test a sound manager, a driver that records what it is told, and a bank that reads
 * its files from a temporary folder. A test normally calls Load to fill the bank, then Open to
 * hold a part and have its samples made, and then reaches the recorded samples through Fx and
 * Music. Nothing is heard and no buffer moves by itself.
 */
#pragma once
// A sample bank over a recording driver, loaded from bank text written to a loose "xml/sound.xml".

#include "engine/core/FileManager.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

class SampleBankFixture : public ::testing::Test {
protected:
    using CRecordingSample = TestSupport::CRecordingSoundDriver::CRecordingSample;
    using CRecordingBuffer = TestSupport::CRecordingSoundDriver::CRecordingBuffer;

    SampleBankFixture() {
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
        auto pDriver = std::make_unique<TestSupport::CRecordingSoundDriver>(&m_manager);
        // The plain pointer is taken before the move, because afterwards the manager owns the
        // driver and pDriver is empty.
        m_pDriver = pDriver.get();
        m_manager.SetDriver(std::move(pDriver));
        // Entries are looked up under this prefix, so file='a' becomes "ogg/a" in the tests'
        // expectations.
        m_bank.SetFilePrefix("ogg/");
    }
    ~SampleBankFixture() override {
        // Cleared here, while the manager and its driver still exist. The file manager is shared
        // by the whole program, so its loose folder must not outlive the test.
        Engine::Sound::CSampleBank::Clear(m_bank);
        CFileManager::GetInstance().Reset();
    }

    void Load(Engine::Sound::CSampleBank& bank, const std::string& text, bool bReload = false) {
        m_dir.Write("xml/sound.xml", text);
        Engine::Sound::CSampleBank::LoadFile("xml/sound.xml", bank, bReload);
    }
    void Load(const std::string& text, bool bReload = false) { Load(m_bank, text, bReload); }
    // The handle of the part with the samples of its entries created.
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> Open(const char* pPart, bool bOnDemand = false) {
        // The handle has to be held before the samples are created, as a part nobody holds gets
        // none.
        Engine::CRefPtr<Engine::Sound::CSampleBankFile> pHandle = m_bank.GetPart(pPart);
        Engine::Sound::CSampleBankPart::CreateSamples(*pHandle->GetPart(), bOnDemand);
        return pHandle;
    }
    // The id must exist in the part, since the entry is used unchecked. The cast holds only while
    // the recording driver is the one that made the samples.
    static CRecordingSample* Fx(Engine::Sound::CSampleBankFile& handle, const char* pId) {
        return static_cast<CRecordingSample*>(handle.GetPart()->FindSample(pId)->m_pSample);
    }
    static CRecordingSample* Music(Engine::Sound::CSampleBankFile& handle, const char* pId) {
        return static_cast<CRecordingSample*>(handle.GetPart()->FindMusic(pId)->m_pSample);
    }

    // The order matters: the folder exists before the constructor body uses its path, and the
    // bank, declared last, is destroyed before the manager it points to.
    TestSupport::CTempDir m_dir;
    CSoundManager m_manager;
    TestSupport::CRecordingSoundDriver* m_pDriver = nullptr;
    Engine::Sound::CSampleBank m_bank{&m_manager};
};
