job=$(sbatch --parsable tournament.sbatch)
sbatch --dependency=afterok:"$job" --kill-on-invalid-dep=yes --output=standings.txt \
    --wrap 'arena --merge results-*.jsonl'
