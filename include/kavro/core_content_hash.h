/* The content hash both sides compile in: the call layer compares it with the core's at start-up.
 * To be replaced by the header the interface generator writes from the schema (same name, same
 * macro). Until then this one definition serves the front-end and simcore alike. */
#ifndef KAVRO_CORE_CONTENT_HASH_H
#define KAVRO_CORE_CONTENT_HASH_H

#define KAVRO_CORE_CONTENT_HASH ((int32_t)0x4b7a0001)

#endif /* KAVRO_CORE_CONTENT_HASH_H */
