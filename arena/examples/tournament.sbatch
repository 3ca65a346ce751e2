#!/bin/bash
# A tournament in eight slices, one per task of a Slurm job array. Each task
# plays its slice one game per CPU and keeps its games in a results file of
# its own, so that a task that is run again plays only what it lacks.
#SBATCH --job-name=tournament
#SBATCH --array=1-8
#SBATCH --cpus-per-task=4
#SBATCH --output=tournament-%a.log
arena --results "results-$SLURM_ARRAY_TASK_ID.jsonl" --jobs "$SLURM_CPUS_PER_TASK" \
    --shard "$SLURM_ARRAY_TASK_ID/8" --games 20 ./mybot ./oldbot stupid
