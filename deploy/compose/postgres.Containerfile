# PostgreSQL for the users' own work, shared by every portal instance: Debian's server, its
# cluster in the volume /var/lib/postgresql/data, made at the first start with the database and
# role zuscout and the password from POSTGRES_PASSWORD (deploy/compose/postgres-start).
ARG BASE=debian:bookworm-slim
FROM ${BASE}
# The user postgres has a fixed number, which Kubernetes' runAsUser and fsGroup can name. The
# package would make and start a cluster of its own in the build: the start script makes one.
# dpkg leaves out the documentation and the JIT compiler with LLVM (150 MB; the server runs with
# jit=off), which only queries far larger than the portal's would use.
RUN groupadd --system --gid 10002 postgres \
 && useradd --system --uid 10002 --gid 10002 --home-dir /var/lib/postgresql --shell /bin/sh postgres \
 && mkdir -p /etc/postgresql-common/createcluster.d \
 && echo 'create_main_cluster = false' >/etc/postgresql-common/createcluster.d/no-main-cluster.conf \
 && printf 'path-exclude=%s\n' '/usr/share/doc/*' '/usr/share/man/*' '/usr/share/locale/*' \
      '/usr/lib/x86_64-linux-gnu/libLLVM-*' '/usr/lib/x86_64-linux-gnu/libz3.so*' \
      '/usr/lib/postgresql/*/lib/llvmjit*' '/usr/lib/postgresql/*/lib/bitcode/*' \
      >/etc/dpkg/dpkg.cfg.d/zuscout-slim \
 && apt-get update -q \
 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends postgresql \
 && rm -rf /var/lib/apt/lists/* /var/cache/apt/*.bin /var/cache/apt/archives/*.deb /var/log/apt /var/log/dpkg.log \
 && mkdir -p /var/lib/postgresql/data /run/postgresql \
 && chown postgres:postgres /var/lib/postgresql/data /run/postgresql
COPY deploy/compose/postgres-start /usr/local/bin/postgres-start
USER 10002:10002
VOLUME /var/lib/postgresql/data
ENV POSTGRES_BIND=127.0.0.1 POSTGRES_PORT=5432 PATH=/usr/lib/postgresql/15/bin:$PATH
# A fast shutdown: the portals' pooled connections would hold a smart one (SIGTERM) to the end.
STOPSIGNAL SIGINT
CMD ["postgres-start"]
