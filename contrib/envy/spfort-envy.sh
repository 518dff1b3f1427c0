#!/bin/sh
cd /opt/doors/spfort && exec /opt/spfort/bin/spfort /opt/envy/tmp/$1/door32.sys /FD
