// Thread creation that can be made to fail, for the drivers' handling of a
// thread that does not start. Every other creation passes to the real one.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

// The next n thread creations fail with EAGAIN.
std::atomic<int> g_failPthreadCreate{0};

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *),
                              void *arg) noexcept
{
    if (g_failPthreadCreate > 0) {
        g_failPthreadCreate--;
        return EAGAIN;
    }
    using CreateFn = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const CreateFn real = (CreateFn)dlsym(RTLD_NEXT, "pthread_create");
    return real(thread, attr, start, arg);
}
