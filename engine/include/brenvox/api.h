/* Marks the functions that libbrenvox exports. */
#ifndef BRENVOX_API_H
#define BRENVOX_API_H

#if defined(__GNUC__)
#define BRENVOX_API __attribute__((visibility("default")))
#else
#define BRENVOX_API
#endif

#endif
