// Robust mutexes.
#include "platform/shm/robust_mutex.h"

#include <errno.h>

namespace brenvox::shm {

int robust_mutex_init(pthread_mutex_t* mutex) {
  pthread_mutexattr_t attr;
  int rc = pthread_mutexattr_init(&attr);
  if (rc != 0) return rc;
  rc = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  if (rc == 0) rc = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  if (rc == 0) rc = pthread_mutex_init(mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  return rc;
}

int robust_mutex_lock(pthread_mutex_t* mutex) {
  const int rc = pthread_mutex_lock(mutex);
  // The holder ended while holding it: the data it guards is kept as it is,
  // as every change under these locks is complete before it is published.
  if (rc == EOWNERDEAD) return pthread_mutex_consistent(mutex);
  return rc;
}

void robust_mutex_unlock(pthread_mutex_t* mutex) { pthread_mutex_unlock(mutex); }

}  // namespace brenvox::shm
