# nginx in front of the portal instances, its configuration filled in from deploy/nginx.conf
# when the container starts: LISTEN (host:port browsers reach) and INSTANCES (host:port each).
# It serves the portal's static files itself, the same ones the portal image holds.
ARG BASE=debian:bookworm-slim
FROM ${BASE}
RUN apt-get update -q \
 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nginx-light \
 && rm -rf /var/lib/apt/lists/* /var/cache/apt/*.bin /var/cache/apt/archives/*.deb /var/log/apt /var/log/dpkg.log \
 && mkdir -p /run/zuscout-nginx && chown www-data:www-data /run/zuscout-nginx
COPY deploy/nginx.conf /opt/zuscout/deploy/nginx.conf
COPY scripts/nginx-conf /opt/zuscout/scripts/nginx-conf
COPY static /opt/zuscout/static
COPY swagger /opt/zuscout/swagger
USER www-data
ENV LISTEN=127.0.0.1:8080 INSTANCES="127.0.0.1:8081 127.0.0.1:8082 127.0.0.1:8083"
STOPSIGNAL SIGQUIT
CMD ["/bin/sh", "-c", "/opt/zuscout/scripts/nginx-conf /run/zuscout-nginx /opt/zuscout \"$LISTEN\" $INSTANCES > /run/zuscout-nginx/nginx.conf && exec nginx -c /run/zuscout-nginx/nginx.conf -p /run/zuscout-nginx -e /run/zuscout-nginx/error.log -g 'daemon off;'"]
