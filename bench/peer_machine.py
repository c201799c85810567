# SPDX-License-Identifier: MIT
"""What the peer comparison scripts print beside their tables: the machine and its load."""
import os


def machine_description():
    """The processor's model as /proc/cpuinfo names it, the number of cores and the load average now."""
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as handle:
            for line in handle:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    load = " / ".join(f"{value:.2f}" for value in os.getloadavg())
    return f"{model}, {os.cpu_count()} cores; load average {load} (1 / 5 / 15 min)"
