// Streaming channels on the hand-driven mixer: first fills, refills, ends, loops
// and the lock failure boxes.
#include "sound/stream.h"
#include "sound/sound_task.h"

#include <atomic>
#include <thread>

#include "sound_fixture.h"
#include "tools/content/wav_writer.h"

namespace {

// Plays sounds from memory on the streaming channels and compares what the mixer gives with the
// source, sample by sample. At volume 127 and pan 128 the tests expect the samples unchanged.
class StreamTest : public SoundTest {
 protected:
  // Renders a tick's worth and runs the tick, collecting the left channel, until
  // the channel stops (or the frame budget is spent). Answers the frames played.
  std::uint32_t PlayUntilStopped(int channel, std::uint32_t budget, std::vector<std::int16_t>* left = nullptr,
                                 std::vector<std::int16_t>* right = nullptr) {
    std::uint32_t played = 0;
    // Rendering comes before the tick, so each refill sees the 2205 frames just played. The answer
    // is a multiple of 2205 and can pass the budget by less than one tick.
    while (played < budget && (GetSoundStatus(channel) & kSoundStarted)) {
      auto out = Render(2205);
      for (std::size_t i = 0; i < out.size(); i += 2) {
        // Either list may be null when a test does not need that side.
        if (left) left->push_back(out[i]);
        if (right) right->push_back(out[i + 1]);
      }
      played += 2205;
      SoundTick();
    }
    return played;
  }
  // Mono samples whose value names their frame.
  static std::vector<std::int16_t> Ramp(std::size_t n) {
    std::vector<std::int16_t> s(n);
    // Runs from -30000 to 29999 and starts again every 60000 frames, so a skipped or repeated
    // stretch shows at its first sample.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(static_cast<int>(i % 60000) - 30000);
    return s;
  }
  static constexpr std::uint16_t kMonoFlags = kSoundMono | kSound16Bit | kSoundCtrlVolume | kSoundCtrlPan;
};

TEST_F(StreamTest, LongSoundFillsOneBufferAndStopsAfterItsEnd) {
  auto s = Ramp(3 * 44100);
  ASSERT_EQ(PlayStream(1, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0, kMonoFlags, 44100, 127, 128), 0);
  // The first fill takes a whole buffer from the source, so the write cursor has gone once round
  // and is back at 0.
  EXPECT_EQ(SoundEngine.SoundChannels[1].fillPos, kStreamBufferMono);
  EXPECT_EQ(SoundEngine.SoundChannels[1].writeCursor, 0u);
  std::vector<std::int16_t> left;
  const std::uint32_t played = PlayUntilStopped(1, 400000, &left);
  EXPECT_EQ(GetSoundStatus(1), 0);
  // The end was copied one buffer before it played; the stop comes with it.
  EXPECT_NEAR(static_cast<double>(played), 3 * 44100.0, 2 * 2205.0);
  // Playing runs in whole ticks and may stop a little before or after the source's end, so the
  // comparison covers the length both have. Anything heard past the source must be silence.
  const std::size_t check = std::min<std::size_t>(left.size(), s.size());
  for (std::size_t i = 0; i < check; ++i) ASSERT_EQ(left[i], s[i]) << i;
  for (std::size_t i = s.size(); i < left.size(); ++i) ASSERT_EQ(left[i], 0) << i;
}

TEST_F(StreamTest, ShortSoundStopsAfterItsOwnLength) {
  auto s = Ramp(22050);  // half a second
  ASSERT_EQ(PlayStream(2, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0, kMonoFlags, 44100, 127, 128), 0);
  // The sound fits into the first fill, so its end is known before anything has played. The
  // countdown is in bytes: 22050 mono frames of 2 bytes are 44100.
  EXPECT_TRUE(SoundEngine.SoundChannels[2].flags & kSoundSourceEnded);
  EXPECT_EQ(SoundEngine.SoundChannels[2].endCountdown, 44100u);
  std::vector<std::int16_t> left;
  const std::uint32_t played = PlayUntilStopped(2, 200000, &left);
  EXPECT_NEAR(static_cast<double>(played), 22050.0, 2205.0);
  for (std::size_t i = 0; i < std::min(left.size(), s.size()); ++i) ASSERT_EQ(left[i], s[i]) << i;
}

TEST_F(StreamTest, AFailedFirstFillOfAShortSoundFailsThePlay) {
  auto s = Ramp(22050);
  // The silence write goes through; both tries of the first fill's lock fail.
  os::null::FailAudioLocks(os::AudioResult::BufferLost, 2, 1);
  EXPECT_EQ(PlayStream(2, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0, kMonoFlags, 44100, 127, 128),
            kSoundFail);
  EXPECT_EQ(SoundEngine.SoundChannels[2].buffer, nullptr) << "the buffer is released";
  EXPECT_EQ(GetSoundStatus(2), 0);
  // Ok with a count of 0 clears the planned fault, so it cannot reach a later lock.
  os::null::FailAudioLocks(os::AudioResult::Ok, 0);
}

TEST_F(StreamTest, LoopingStereoSoundWrapsInsideItsLoop) {
  const std::uint32_t frames = 40000, loopStart = 10000, loopLength = 20000;
  std::vector<std::int16_t> s(2 * frames);
  for (std::uint32_t i = 0; i < frames; ++i) {
    // The right side mirrors the left, so swapped channels would show as a changed sign.
    s[2 * i] = static_cast<std::int16_t>(static_cast<int>(i) - 20000);
    s[2 * i + 1] = static_cast<std::int16_t>(20000 - static_cast<int>(i));
  }
  // Through the WAV reader: the sampler loop is the loop segment of the channel.
  auto wav = content::BuildWav16(s, 2, 44100, content::WavLoop{loopStart, loopLength});
  ASSERT_EQ(PlayWav(3, wav.data(), static_cast<std::uint32_t>(wav.size()), 127, 128, 0), 0);
  // The WAV loop is given in frames, the channel keeps bytes: 10000 * 4 = 40000.
  EXPECT_EQ(SoundEngine.SoundChannels[3].loopStart, loopStart * 4);
  std::vector<std::int16_t> left, right;
  PlayUntilStopped(3, 150000, &left, &right);
  EXPECT_TRUE(GetSoundStatus(3) & kSoundStarted);
  ASSERT_GE(left.size(), 150000u);
  for (std::uint32_t i = 0; i < 150000; ++i) {
    // The whole sound once, then the loop segment for ever.
    const std::uint32_t src = i < frames ? i : loopStart + (i - frames) % loopLength;
    ASSERT_EQ(left[i], s[2 * src]) << i;
    ASSERT_EQ(right[i], s[2 * src + 1]) << i;
  }
  EXPECT_EQ(SoundEngine.SoundChannels[3].segStart, loopStart * 4);
  EXPECT_EQ(SoundEngine.SoundChannels[3].segLength, loopLength * 4);
}

TEST_F(StreamTest, RefillsWithinSixteenBytesWriteNothing) {
  auto s = Ramp(3 * 44100);
  ASSERT_EQ(PlayStream(1, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0, kMonoFlags, 44100, 127, 128), 0);
  // 1000 mono frames are 2000 bytes, exactly 125 blocks of 16. The refill leaves nothing over, so
  // the 14 bytes played next stay below one block.
  Render(1000);
  SoundTick();
  const std::uint32_t write = SoundEngine.SoundChannels[1].writeCursor, fill = SoundEngine.SoundChannels[1].fillPos;
  EXPECT_EQ(write % 16, 0u);
  Render(7);  // 14 bytes on top of what the last refill left behind
  SoundTick();
  EXPECT_EQ(SoundEngine.SoundChannels[1].writeCursor, write);
  EXPECT_EQ(SoundEngine.SoundChannels[1].fillPos, fill);
}

TEST_F(StreamTest, Refusals) {
  std::int16_t s[64] = {};
  EXPECT_EQ(PlayStream(0, s, sizeof s, 0, 0, kMonoFlags, 44100, 127, 128), 1);
  EXPECT_EQ(PlayStream(7, s, sizeof s, 0, 0, kMonoFlags, 44100, 127, 128), 1);
  EXPECT_EQ(PlayStream(1, s, 0, 0, 0, kMonoFlags, 44100, 127, 128), 1);
  // A loop that leaves the source plays once.
  ASSERT_EQ(PlayStream(1, s, sizeof s, 100, 1000, kMonoFlags, 44100, 127, 128), 0);
  EXPECT_EQ(SoundEngine.SoundChannels[1].loopLength, 0u);
  StopSound(1);
  EXPECT_EQ(SoundEngine.SoundChannels[1].buffer, nullptr);
  EXPECT_EQ(GetSoundStatus(1), 0);
}

TEST_F(StreamTest, StreamPauseTogglesAndKeepsPlace) {
  auto s = Ramp(3 * 44100);
  ASSERT_EQ(PlayStream(1, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0, kMonoFlags, 44100, 127, 128), 0);
  // Plays frames 0 to 99, so the next sample due is s[100]. It must still be the next one after
  // the pause.
  Render(100);
  ASSERT_EQ(ToggleSoundPause(1), 0);
  // Compared as a whole value, not by one bit: the started bit has to be gone while the toggled
  // bit is set.
  EXPECT_EQ(GetSoundStatus(1), kSoundToggled);
  EXPECT_EQ(Render(1)[0], 0);
  ASSERT_EQ(ToggleSoundPause(1), 0);
  EXPECT_EQ(Render(1)[0], s[100]);
}

// A deactivation and activation keep a toggled channel off (as a toggled voice)
// and bring a playing one back where it was.
TEST_F(StreamTest, ATogglePausedChannelStaysOffAcrossADeactivation) {
  auto s = Ramp(3 * 44100);
  ASSERT_EQ(PlayStream(1, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0, kMonoFlags, 44100, 127, 128), 0);
  Render(100);
  ASSERT_EQ(ToggleSoundPause(1), 0);
  // The argument 0 silences the sounds and 1 brings them back. The second call must not start a
  // channel that the toggle had switched off.
  SetSoundsPaused(0);
  SetSoundsPaused(1);
  EXPECT_EQ(GetSoundStatus(1), kSoundToggled);
  EXPECT_EQ(Render(1)[0], 0);
  ASSERT_EQ(ToggleSoundPause(1), 0);
  EXPECT_EQ(Render(1)[0], s[100]);
  SetSoundsPaused(0);
  SetSoundsPaused(1);
  EXPECT_EQ(GetSoundStatus(1), kSoundStarted);
  // One frame was heard since s[100] was due, so a playing channel goes on with s[101] after the
  // same pair of calls.
  EXPECT_EQ(Render(1)[0], s[101]);
}

TEST_F(StreamTest, LockFailureBoxes) {
  auto s = Ramp(3 * 44100);
  ASSERT_EQ(PlayStream(1, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0, kMonoFlags, 44100, 127, 128), 0);
  // Throws away any box recorded so far, since the cases below count boxes.
  os::null::TakeRecordedBoxes();
  // ok tells whether the write succeeds after count failures. One lost buffer is cured by the
  // second try, two use up both tries. A null text means that the fault shows no box although the
  // lock is tried again.
  struct Case {
    os::AudioResult fault;
    int count;
    const char* text;
    bool ok;
  } cases[] = {
      {os::AudioResult::BufferLost, 1, "DSERR_BUFFERLOST", true},
      {os::AudioResult::InvalidCall, 1, " DSERR_INVALIDCALL", true},
      {os::AudioResult::PrioLevelNeeded, 1, "DSERR_PRIOLEVELNEEDED", true},
      {os::AudioResult::InvalidParam, 1, "DSERR_INVALIDPARAM", false},  // never retried
      {os::AudioResult::BufferLost, 2, "DSERR_BUFFERLOST", false},
      {os::AudioResult::OutOfMemory, 1, nullptr, true},
  };
  for (const Case& c : cases) {
    os::null::FailAudioLocks(c.fault, c.count);
    EXPECT_EQ(WriteStreamBuffer(1, nullptr, 0, 64) == 0, c.ok) << (c.text ? c.text : "other");
    auto boxes = os::null::TakeRecordedBoxes();
    if (c.text) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.text);
      EXPECT_EQ(boxes[0].caption, "Message");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    // Clears the fault before the next case, so a failure that was planned but not used cannot
    // spill over.
    os::null::FailAudioLocks(os::AudioResult::Ok, 0);
  }
  os::null::FailAudioUnlocks(os::AudioResult::InvalidCall, 1);
  EXPECT_NE(WriteStreamBuffer(1, nullptr, 0, 64), 0);
  auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "unlock err");
  // Nothing was started on channel 4, so there is no buffer to write to and the answer is 1.
  EXPECT_EQ(WriteStreamBuffer(4, nullptr, 0, 64), 1);
}

// Global because the cue callback is a plain function that receives a position and nothing else.
std::vector<std::uint32_t> g_cues;
void RecordCue(std::uint32_t pos) { g_cues.push_back(pos); }

TEST_F(StreamTest, CuesFireBetweenRefills) {
  // The list outlives the test, so entries from an earlier run in the same process are dropped.
  g_cues.clear();
  auto s = Ramp(3 * 44100);
  ASSERT_EQ(PlayStream(1, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0, kMonoFlags, 44100, 127, 128), 0);
  ASSERT_EQ(SetStreamCue(1, 2, 10000, RecordCue), 0);
  // Slot 8 is refused, while slot 2 above is accepted.
  EXPECT_EQ(SetStreamCue(1, 8, 10000, RecordCue), 1);
  // Four ticks play 8820 frames, 17640 bytes. The single entry expected below means that the cue
  // does not fire again on a later tick, and the position it reports lies past the cue, not on it.
  for (int i = 0; i < 4; ++i) {
    Render(2205);
    SoundTick();
  }
  ASSERT_EQ(g_cues.size(), 1u);
  EXPECT_GT(g_cues[0], 10000u);
}

}  // namespace

namespace {

TEST_F(StreamTest, PausedSoundsHoldTheLockAndTheRefill) {
  std::vector<std::int16_t> s(3 * 44100);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(i % 20000);
  ASSERT_EQ(PlayStream(1, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0,
                       kSoundMono | kSound16Bit | kSoundCtrlVolume | kSoundCtrlPan, 44100, 127, 128),
            0);
  // 3000 frames are 6000 bytes, a multiple of 16, so the tick refills all of them. The 200 bytes
  // played after the pause are then the whole free space, of which 12 blocks of 16 fit.
  Render(3000);
  SoundTick();
  const std::uint32_t write = SoundEngine.SoundChannels[1].writeCursor;
  SetSoundsPaused(0);
  EXPECT_EQ(Render(1)[0], 0);
  SoundTick();  // skipped whole: the lock is held while the game is inactive
  EXPECT_EQ(SoundEngine.SoundChannels[1].writeCursor, write);
  SetSoundsPaused(1);
  EXPECT_EQ(SoundEngine.SoundLockFlag.load(), 0u);
  // The frame rendered during the pause was silence and used up no source, so playing goes on at
  // s[3000].
  EXPECT_EQ(Render(100)[0], s[3000]);
  SoundTick();
  EXPECT_EQ(SoundEngine.SoundChannels[1].writeCursor, write + 192);  // 200 bytes played, refilled in sixteens
}

TEST_F(StreamTest, ToggleWaitsForTheTickBeforeLookingAtTheChannel) {
  auto s = Ramp(3 * 44100);
  ASSERT_EQ(PlayStream(5, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0, kMonoFlags, 44100, 127, 128), 0);
  // A tick is running: it ends the music on channel 5 while the game's own
  // thread toggles the channel (the boss screen) and waits in the lock.
  SoundEngine.SoundTickBusy.store(1);
  // -1 is not an answer of the toggle, so it would show that the thread had not stored one.
  std::atomic<int> result{-1};
  // A second thread is needed because the toggle blocks until the tick is over. Called here
  // directly it would wait for a store that comes later in this same thread.
  std::thread game([&] { result.store(ToggleSoundPause(5)); });
  while (!SoundEngine.SoundLockFlag.load()) std::this_thread::yield();
  // Done after the lock flag is seen and before the tick is marked finished, so the channel
  // disappears while the toggle is waiting.
  ReleaseStream(5);
  SoundEngine.SoundTickBusy.store(0);
  game.join();
  // The toggle looked at the channel after the wait, found no buffer and answered 1. The checks
  // below show that it set no flag on the empty channel and gave the lock back.
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(SoundEngine.SoundChannels[5].buffer, nullptr);
  EXPECT_EQ(SoundEngine.SoundChannels[5].flags, 0u);
  EXPECT_EQ(SoundEngine.SoundLockFlag.load(), 0u);
}

}  // namespace
