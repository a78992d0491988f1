// Runs a piece of a test on a thread whose stack is far smaller than the
// part trees it walks, so that a walk that recursed per level would overflow
// it and crash the test instead of passing by luck on a big main stack.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

// Room for a test's own calls (also in a sanitizer build), not for one frame
// per level of a 10,000-deep tree.
constexpr size_t kSmallStack = 128 * 1024;

inline void RunOnSmallStack(const std::function<void()>& body, size_t bytes = kSmallStack) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    auto run = [](void* f) -> void* {
        (*static_cast<const std::function<void()>*>(f))();
        return nullptr;
    };
    const int started = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attr);
    ASSERT_EQ(started, 0);
    pthread_join(thread, nullptr);
}
