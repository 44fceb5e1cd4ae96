// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Volumes.h"

#include <QSet>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace tallyfold {

namespace {

// What the questions of one listing share; a late answer writes into this
// and is dropped with it.
struct Answers
{
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::optional<QString>> values;
    int pending = 0;
};

// The roots whose question is still under way, from this listing or an
// earlier one. Never destroyed: a detached question may end after main.
struct InFlight
{
    std::mutex mutex;
    QSet<QString> roots;

    static InFlight& Instance()
    {
        static auto* inFlight = new InFlight;
        return *inFlight;
    }

    // Claims root for a new question; false while one is still under way.
    bool Claim(const QString& root)
    {
        const std::lock_guard lock(mutex);
        if (roots.contains(root))
            return false;
        roots.insert(root);
        return true;
    }

    void Release(const QString& root)
    {
        const std::lock_guard lock(mutex);
        roots.remove(root);
    }
};

} // namespace

std::vector<std::optional<QString>> AskEachWithin(const QStringList& roots,
                                                  const VolumeQuestion& ask)
{
    auto answers = std::make_shared<Answers>();
    answers->values.resize(size_t(roots.size()));
    InFlight& inFlight = InFlight::Instance();
    for (qsizetype i = 0; i < roots.size(); ++i) {
        // A volume that still has not answered an earlier question is not
        // ready; asking again would only block one more thread on it.
        const QString& root = roots[i];
        if (!inFlight.Claim(root))
            continue;
        {
            const std::lock_guard lock(answers->mutex);
            ++answers->pending;
        }
        try {
            std::thread([answers, i, ask, root, &inFlight] {
                std::optional<QString> value = ask(root);
                inFlight.Release(root);
                const std::lock_guard lock(answers->mutex);
                answers->values[size_t(i)] = std::move(value);
                --answers->pending;
                answers->answered.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: that volume is not ready this time.
            inFlight.Release(root);
            const std::lock_guard lock(answers->mutex);
            --answers->pending;
        }
    }
    std::unique_lock lock(answers->mutex);
    answers->answered.wait_for(lock, std::chrono::milliseconds(kReadyTimeoutMs),
                               [&] { return answers->pending == 0; });
    // Answers that come later must not reach the caller's copy.
    return answers->values;
}

} // namespace tallyfold
