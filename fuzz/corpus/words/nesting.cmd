echo start
<nest_a.txt
echo back at depth 0
<missing_file.txt
verbose y
echo verbose on
verbose n
echo done
