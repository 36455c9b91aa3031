// The emulator's serving threads: epoll loops over many readers.
#include "sim/serve_loop.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <future>

namespace rfidlink::sim {

namespace {

// The longest a loop sleeps before looking at its clients again.
constexpr auto kMaxIdleWait = std::chrono::milliseconds(200);
constexpr int kEventsPerWait = 256;
// Zero can stand for the wake descriptor because nextToken_ starts at 1; for the same reason Watch
// can return 0 to say it failed.
constexpr uint64_t kWakeToken = 0;

// Splits the wait since tv_nsec must stay below one second: 1.5 s becomes 1 s and 500,000,000 ns.
timespec ToTimespec(SimClock::duration wait)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Waits with nanosecond time-outs where the kernel has epoll_pwait2, with
// milliseconds (rounded up) where it has not.
int WaitForEvents(int epollFd, epoll_event *events, SimClock::duration wait)
{
    static std::atomic<bool> finerWait{true};
    if (finerWait.load(std::memory_order_relaxed)) {
        const timespec timeout = ToTimespec(wait);
        const int n = epoll_pwait2(epollFd, events, kEventsPerWait, &timeout, nullptr);
        // ENOSYS alone leads to the coarser call; other errors, EINTR included, go back to Loop
        // with errno as the kernel left it.
        if (n >= 0 || errno != ENOSYS)
            return n;
        finerWait = false;
    }
    // Rounded down, a wait of 0.3 ms would become 0 and the loop would spin until the time came;
    // rounded up it sleeps 1 ms.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return epoll_wait(epollFd, events, kEventsPerWait, static_cast<int>(ms));
}

} // namespace

ServeLoop::~ServeLoop()
{
    Stop();
}

bool ServeLoop::Start(std::string &error)
{
    if (thread_.joinable()) {
        error = "already started";
        return false;
    }
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeToken;
    // The tests stop at the first failure, so epoll_ctl gets two open descriptors. Stop then
    // closes whichever one was opened.
    if (epollFd_ < 0 || wakeFd_ < 0 || epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &wake) != 0) {
        error = std::string("cannot make the serving loop: ") + std::strerror(errno);
        Stop();
        return false;
    }
    stopping_ = false;
    {
        // Set before the thread exists, so a Call made right after Start queues its task for the
        // loop instead of running it on the caller's thread.
        std::lock_guard lock(tasksLock_);
        running_ = true;
    }
    thread_ = std::thread(&ServeLoop::Loop, this);
    return true;
}

void ServeLoop::Stop()
{
    // The flag comes before the wake-up, so the woken loop sees it. Not to be called on the loop's
    // own thread, which cannot join itself.
    stopping_ = true;
    Wake();
    if (thread_.joinable())
        thread_.join();
    // The loop no longer runs: what is left is done here.
    RunTasks();
    // A copy is walked, so a Detach that changes clients_ does not upset the iteration.
    for (Client *client : std::vector<Client *>(clients_))
        client->Detach(*this);
    clients_.clear();
    watches_.clear();
    if (epollFd_ >= 0)
        close(epollFd_);
    if (wakeFd_ >= 0)
        close(wakeFd_);
    // With both at -1 a second Stop, such as the destructor's after an explicit one, neither
    // writes to nor closes a descriptor number reused elsewhere.
    epollFd_ = wakeFd_ = -1;
}

bool ServeLoop::Running() const
{
    std::lock_guard lock(tasksLock_);
    return running_;
}

void ServeLoop::Wake()
{
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
    }
}

void ServeLoop::Call(const std::function<void()> &task)
{
    // Queued from the loop's own thread, the task would wait for a loop that is itself waiting
    // here.
    if (std::this_thread::get_id() == loopThread_.load()) {
        task();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    {
        std::unique_lock lock(tasksLock_);
        // Loop clears running_ under this same lock before its last RunTasks, so a task is either
        // queued in time for that run or done here. The lock is released first because the task
        // may use Call or Running itself.
        if (!running_) {
            lock.unlock();
            task();
            return;
        }
        tasks_.emplace_back([&] {
            task();
            done.set_value();
        });
    }
    Wake();
    finished.wait();
}

void ServeLoop::RunTasks()
{
    std::vector<std::function<void()>> tasks;
    {
        // The tasks run without the lock, so other threads can queue more meanwhile; those wait
        // for the next call.
        std::lock_guard lock(tasksLock_);
        tasks.swap(tasks_);
    }
    for (auto &task : tasks)
        task();
}

void ServeLoop::Add(Client &client)
{
    Call([&] {
        clients_.push_back(&client);
        client.next_ = Now::min();
        client.Attach(*this);
    });
}

void ServeLoop::Remove(Client &client)
{
    Call([&] {
        const auto it = std::find(clients_.begin(), clients_.end(), &client);
        if (it == clients_.end())
            return;
        clients_.erase(it);
        client.Detach(*this);
        std::erase_if(watches_, [&](const auto &entry) { return entry.second.client == &client; });
    });
}

void ServeLoop::Poke(Client &client)
{
    // The release pairs with the acquiring exchange in Loop: what the caller changed before poking
    // is visible to the client's Run.
    client.poked_.store(true, std::memory_order_release);
    Wake();
}

// Events carry a token instead of the descriptor, since the kernel may give a closed descriptor's
// number to a new socket at once. A failed registration uses up no token.
uint64_t ServeLoop::Watch(int fd, uint32_t events, Client &client)
{
    epoll_event event{};
    event.events = events;
    event.data.u64 = nextToken_;
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0)
        return 0;
    watches_[nextToken_] = Registration{fd, &client};
    return nextToken_++;
}

void ServeLoop::Change(uint64_t token, uint32_t events)
{
    const auto it = watches_.find(token);
    if (it == watches_.end())
        return;
    epoll_event event{};
    event.events = events;
    event.data.u64 = token;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, it->second.fd, &event);
}

// To be called before the descriptor is closed, because the deletion goes by its number.
void ServeLoop::Unwatch(uint64_t token)
{
    const auto it = watches_.find(token);
    if (it == watches_.end())
        return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    watches_.erase(it);
}

void ServeLoop::Loop()
{
    // The emulator's threads carry one name, so a benchmark running the
    // emulator beside the library can tell their CPU time apart.
    pthread_setname_np(pthread_self(), "rfidlink-sim");
    loopThread_ = std::this_thread::get_id();
    epoll_event events[kEventsPerWait];
    while (!stopping_) {
        const Now now = SimClock::now();
        Now next = now + kMaxIdleWait;
        // Indexed because a Run may Add a client, which happens at once on this thread and can
        // reallocate clients_.
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            Client &client = *clients_[i];
            if (client.next_ <= now || client.poked_.exchange(false, std::memory_order_acq_rel))
                client.next_ = client.Run(now);
            next = std::min(next, client.next_);
        }
        // With a grain of 1 ms, 5.3 ms moves to 6 ms and exactly 5 ms stays, thanks to the outer
        // remainder. Overdue times are left alone.
        if (grain_ > SimClock::duration::zero() && next > now) {
            // The next point of the grid at or after the time asked for.
            const auto since = next.time_since_epoch();
            next = Now(since + (grain_ - since % grain_) % grain_);
        }
        const int n = WaitForEvents(epollFd_, events, next > now ? next - now : SimClock::duration::zero());
        if (n < 0 && errno != EINTR)
            break;
        for (int i = 0; i < n; ++i) {
            const uint64_t token = events[i].data.u64;
            if (token == kWakeToken) {
                // The counter is read before the tasks run: a task queued after the read makes the
                // descriptor readable again and is not missed.
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t r = read(wakeFd_, &count, sizeof count);
                RunTasks();
                continue;
            }
            const auto it = watches_.find(token);
            if (it == watches_.end())
                continue; // unwatched by an earlier event of this round
            Client &client = *it->second.client;
            // Makes the client due, so its Run follows in the next pass and can act on what
            // OnReady took in.
            client.next_ = Now::min();
            client.OnReady(token, events[i].events);
        }
    }
    {
        std::lock_guard lock(tasksLock_);
        running_ = false;
    }
    RunTasks();
    loopThread_ = std::thread::id();
}

ServeLoops::ServeLoops(std::size_t threads, SimClock::duration grain)
{
    // hardware_concurrency may return 0; at least one loop is needed for the modulo in Next.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t i = 0; i < threads; ++i)
        loops_.push_back(std::make_unique<ServeLoop>(grain));
}

ServeLoops::~ServeLoops()
{
    Stop();
}

bool ServeLoops::Start(std::string &error)
{
    for (auto &loop : loops_)
        if (!loop->Start(error)) {
            Stop();
            return false;
        }
    return true;
}

void ServeLoops::Stop()
{
    for (auto &loop : loops_)
        loop->Stop();
}

ServeLoop &ServeLoops::Next()
{
    return *loops_[next_.fetch_add(1) % loops_.size()];
}

bool EnsureDescriptorLimit(std::size_t descriptors)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= descriptors)
        return true;
    const rlim_t wanted = static_cast<rlim_t>(descriptors);
    // With a hard limit of 4096 and 10000 wanted, the soft limit still rises to 4096, but the
    // result is false.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    return setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

} // namespace rfidlink::sim
