"""Creates, in a moto server that checks signatures, the IAM user the tests sign with.

moto lets the first INITIAL_NO_AUTH_ACTION_COUNT requests through unchecked; this script spends
exactly three of them and prints the user's access key ID and secret on one line.
"""
import json
import sys

import boto3

endpoint = sys.argv[1]
iam = boto3.client("iam", endpoint_url=endpoint, region_name="us-east-1",
                   aws_access_key_id="bootstrap", aws_secret_access_key="bootstrap")
iam.create_user(UserName="cairnbox-tests")
iam.put_user_policy(UserName="cairnbox-tests", PolicyName="s3-all", PolicyDocument=json.dumps({
    "Version": "2012-10-17",
    "Statement": [{"Effect": "Allow", "Action": "s3:*", "Resource": "*"}],
}))
key = iam.create_access_key(UserName="cairnbox-tests")["AccessKey"]
print(key["AccessKeyId"], key["SecretAccessKey"])
