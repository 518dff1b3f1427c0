#!/bin/sh
cd /opt/doors/spfort && exec /opt/spfort/bin/spfort /opt/magicka/node$1/door32.sys
