// Process-shared robust mutexes placed in shared memory. A mutex whose
// holder died is taken over by the next locker and made consistent again.
#pragma once

#include <pthread.h>

namespace brenvox::shm {

// Initialises a mutex in memory that every sharer maps; 0 or an errno.
int robust_mutex_init(pthread_mutex_t* mutex);
// Waits without limit; 0 once held (also when its last holder died), else
// an errno.
int robust_mutex_lock(pthread_mutex_t* mutex);
void robust_mutex_unlock(pthread_mutex_t* mutex);

}  // namespace brenvox::shm
