#include "platform/InstanceChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

class InstanceChannelTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(root_.empty()); }

  // Waits until `count` messages have arrived.
  void WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(5), [&] { return received_.size() >= count; });
  }
  platform::InstanceChannel::Receiver Receiver() {
    return [this](std::uint32_t tag, std::vector<unsigned char> data) {
      std::lock_guard lock(mutex_);
      received_.emplace_back(tag, std::move(data));
      cv_.notify_all();
    };
  }

  testsupport::TempFolder folder_{"channel"};
  const std::string root_ = folder_.path().string();
  const std::string path_ = root_ + "/test.sock";
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::pair<std::uint32_t, std::vector<unsigned char>>> received_;
};

TEST_F(InstanceChannelTest, OneInstanceListensAndReceivesWhatTheOthersSend) {
  auto first = platform::InstanceChannel::Listen(path_, Receiver());
  ASSERT_TRUE(first);
  EXPECT_FALSE(platform::InstanceChannel::Listen(path_, Receiver())) << "a second listener";

  const std::vector<unsigned char> data = {'a', 0, 'b', 0, 0, 0};
  EXPECT_TRUE(platform::InstanceChannel::Send(path_, 701, data));
  EXPECT_TRUE(platform::InstanceChannel::Send(path_, 5, {}));
  WaitFor(2);
  ASSERT_EQ(received_.size(), 2u);
  EXPECT_EQ(received_[0].first, 701u);
  EXPECT_EQ(received_[0].second, data);
  EXPECT_EQ(received_[1].first, 5u);
  EXPECT_TRUE(received_[1].second.empty());

  EXPECT_FALSE(platform::InstanceChannel::Send(
      path_, 701, std::vector<unsigned char>(platform::kInstanceMessageLimit + 1)));
}

TEST_F(InstanceChannelTest, AfterTheListenerEndsNothingIsDeliveredAndANewOneCanListen) {
  EXPECT_FALSE(platform::InstanceChannel::Send(path_, 701, {1, 2}));
  {
    auto channel = platform::InstanceChannel::Listen(path_, Receiver());
    ASSERT_TRUE(channel);
  }
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_FALSE(platform::InstanceChannel::Send(path_, 701, {1, 2}));
  // A socket file left behind by an instance that died is taken over.
  auto stale = platform::InstanceChannel::Listen(path_, Receiver());
  ASSERT_TRUE(stale);
}

TEST_F(InstanceChannelTest, TheChannelIsKeyedByTheDisplay) {
  const testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", root_);
  const struct {
    const char* display;
    const char* wayland;
    const char* file;
  } cases[] = {
      {":0", nullptr, "App@:0.sock"},
      {":0.1", nullptr, "App@:0.sock"},  // another screen of the same display
      {":12", "wayland-0", "App@:12.sock"},
      {"localhost:10.0", nullptr, "App@localhost:10.sock"},
      {"host/unix:3", nullptr, "App@host_unix:3.sock"},
      {nullptr, "wayland-1", "App@wayland-wayland-1.sock"},
      {nullptr, nullptr, "App.sock"},
  };
  for (const auto& c : cases) {
    const testsupport::ScopedEnv display("DISPLAY", c.display);
    const testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(platform::InstanceChannelPath("App"), root_ + "/tesloom/" + c.file)
        << (c.display ? c.display : "(no DISPLAY)");
  }
}

TEST_F(InstanceChannelTest, TheChannelFolderIsPrivateToTheUser) {
  const testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", root_);
  const testsupport::ScopedEnv display("DISPLAY", nullptr);
  const testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  const std::string path = platform::InstanceChannelPath("App");
  EXPECT_EQ(path, root_ + "/tesloom/App.sock");
  EXPECT_EQ(std::filesystem::status(root_ + "/tesloom").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // A folder that others may enter is refused.
  std::filesystem::permissions(root_ + "/tesloom", std::filesystem::perms::group_exec,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(platform::InstanceChannelPath("App"), "");
}

}  // namespace
