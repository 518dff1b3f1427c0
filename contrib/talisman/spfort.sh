#!/bin/sh
cd /opt/doors/spfort && exec /opt/spfort/bin/spfort /bbs/temp/$1/door.sys /FD
