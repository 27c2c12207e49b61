# Redis for the shared sessions, with append-only persistence: a restart keeps everyone
# signed in. The password comes from REDIS_PASSWORD.
ARG BASE=debian:bookworm-slim
FROM ${BASE}
RUN apt-get update -q \
 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends redis-server \
 && rm -rf /var/lib/apt/lists/* /var/cache/apt/*.bin /var/cache/apt/archives/*.deb /var/log/apt /var/log/dpkg.log \
 && mkdir -p /data && chown redis:redis /data
USER redis
VOLUME /data
ENV REDIS_BIND=127.0.0.1 REDIS_PORT=6379
# The password reaches Redis in a file of the container's own, never on a command line.
CMD ["/bin/sh", "-c", "umask 077 && printf 'requirepass %s\\n' \"$REDIS_PASSWORD\" > /tmp/redis.conf && exec redis-server /tmp/redis.conf --bind \"$REDIS_BIND\" --port \"$REDIS_PORT\" --dir /data --appendonly yes --appendfsync everysec --save ''"]
